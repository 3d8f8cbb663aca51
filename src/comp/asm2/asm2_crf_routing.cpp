/*
 * Turns one connection into calls on the listener, which must be set before route is called. The
 * destination group is sent first as ones, then the second node's exclusion groups as zeros, with
 * a set of addresses already sent deciding which zeros are left out.
 */
#include "comp/asm2/asm2_crf_routing.h"

#include "platform/base/internal_error.h"

#include <set>

void ASM2_CRF_ROUTING::route(uint32_t first_node, uint32_t second_node)
{
    INTERNAL_ASSERT(m_listener != nullptr);
    // No address is written twice in one connection: what the destination group sets stays set.
    std::set<uint32_t> written;

    // A negative group means that the pair has no bits to set; the exclusion groups are cleared
    // all the same.
    const int destination = m_route_info.get_destination_bit_group(first_node, second_node);
    if (destination >= 0) {
        const auto group = static_cast<uint32_t>(destination);
        for (int bit = 0; bit < m_route_info.get_num_bits_in_group(first_node, group); ++bit) {
            int address = m_route_info.get_flat_address(first_node, group, bit);
            if (address == NO_ADDRESS)
                address = NO_ADDRESS_SENT;
            m_listener->set_bit(static_cast<uint32_t>(address), true);
            written.insert(static_cast<uint32_t>(address));
        }
    }

    for (int exclusion = 0; exclusion < m_route_info.get_num_exclusion_groups(second_node); ++exclusion) {
        const auto group = static_cast<uint32_t>(m_route_info.get_exclusion_bit_group(second_node, exclusion));
        for (int bit = 0; bit < m_route_info.get_num_bits_in_group(second_node, group); ++bit) {
            const auto address = static_cast<uint32_t>(m_route_info.get_flat_address(second_node, group, bit));
            // If the destination group set 10 and 11 and an exclusion group holds 10 and 12, only
            // 12 is cleared.
            if (written.insert(address).second)
                m_listener->set_bit(address, false);
        }
    }
}

// The caller owns the result, which keeps a reference to the route data.
ASM2_CRF_IROUTING* bcmasm_create_crf_irouting(ASM2_IROUTE_INFO& route_info)
{
    return new ASM2_CRF_ROUTING(route_info);
}
