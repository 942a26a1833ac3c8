/*
 * Finds the path of an open node by asking the kernel where its descriptor points now, and falls
 * back to the path it was opened with.
 */
#include "NodePath.h"

#include <climits>
#include <string>
#include <unistd.h>

#include "Errors.h"
#include "Node.h"

namespace {

// Reads a node's descriptor and opening path without widening BNode's interface.
class NodeInternals : public BNode {
public:
    // A member pointer formed through the derived class may be applied to any BNode, so no cast is
    // needed.
    static int Fd(const BNode& node) { return node.*(&NodeInternals::fFd); }
    static const std::string& OpenedPath(const BNode& node) { return node.*(&NodeInternals::fPath); }
};

}  // namespace

status_t get_node_path(const BNode* node, std::string* path)
{
    if (node == nullptr || path == nullptr || node->InitCheck() != B_OK || NodeInternals::Fd(*node) < 0)
        return B_NO_INIT;
    std::string link = "/proc/self/fd/" + std::to_string(NodeInternals::Fd(*node));
    char target[PATH_MAX];
    ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    std::string current = length > 0 ? std::string(target, size_t(length)) : std::string();
    bool removed = current.size() >= 10 && current.compare(current.size() - 10, 10, " (deleted)") == 0;
    // Pipes and sockets have link texts without a leading '/'.
    if (current.empty() || current[0] != '/' || removed) {
        *path = NodeInternals::OpenedPath(*node);
        return B_OK;
    }
    *path = current;
    return B_OK;
}
