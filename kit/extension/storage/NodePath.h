// Where an open node is now: the path of the file a BNode (a BFile, a BDirectory)
// holds open, followed through renames since it was opened, as the system knows it.
// For a file that has been removed meanwhile, the path it was opened by.
#pragma once

#include <string>

#include "SupportDefs.h"

class BNode;

// B_OK and the absolute path, or B_NO_INIT for a node that is not open.
status_t get_node_path(const BNode* node, std::string* path);
