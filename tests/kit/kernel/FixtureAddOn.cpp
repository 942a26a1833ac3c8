// Returns a fixed 42 under an unmangled name that symbol lookup can find.
extern "C" int fixture_answer()
{
    return 42;
}
