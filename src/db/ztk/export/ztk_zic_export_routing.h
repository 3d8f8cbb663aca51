// The filter that keeps the routing constraints of an exported partition, named below its root.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <string>

class ZTK_ZIC_EXPORT_RCF_FILTER : public RCF_FILTER {
public:
    /// The short path of the exported partition's root instance.
    explicit ZTK_ZIC_EXPORT_RCF_FILTER(std::string root_path);

    /// True for a name below the root, which then loses the root's characters: with the root "top|a", "top|a|b"
    /// becomes "|b". A name beside the root, such as "top|ab", is refused.
    bool accept_name(RCF_FILTER_NAME& name) const;
    /// A net, and each destination of it, by the name test; the net's source is its name, which keep_net() has tested.
    bool keep_net(RCF_FILTER_NAME& name) override;
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override;

private:
    std::string m_root_path;
};
