// An add-on that needs a function no loaded object defines: loading it must fail.
extern "C" int fixture_function_nobody_defines();

extern "C" int fixture_calls_missing()
{
    return fixture_function_nobody_defines();
}
