/*
 * Both lookups test a node before its children and hand back a pointer into the same tree, so the
 * result lasts only while that tree is neither changed nor destroyed.
 */
#include "navigator/NavigatorNode.h"

namespace brevastol {

const NavigatorNode *NavigatorNode::findGroup(const QString &key) const
{
    // An empty key matches the first node that heads no group.
    if (expansionKey == key)
        return this;
    for (const NavigatorNode &child : children) {
        if (const NavigatorNode *found = child.findGroup(key))
            return found;
    }
    return nullptr;
}

const NavigatorNode *NavigatorNode::find(const NavigatorItem &item) const
{
    if (tag == item)
        return this;
    for (const NavigatorNode &child : children) {
        if (const NavigatorNode *found = child.find(item))
            return found;
    }
    return nullptr;
}

} // namespace brevastol
