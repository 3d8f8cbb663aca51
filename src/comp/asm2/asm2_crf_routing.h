// Writes the configuration bits of one routing connection: the destination group of the pair is set, and the other
// bits of the second node's exclusion groups are cleared.
#pragma once

#include "comp/asm2/asm2_interfaces.h"

class ASM2_CRF_ROUTING : public ASM2_CRF_IROUTING {
public:
    // The value by which the route-assembly data marks a bit without an address.
    static constexpr int NO_ADDRESS = 0xFFFFFFA;
    static constexpr int NO_ADDRESS_SENT = -6;

    explicit ASM2_CRF_ROUTING(ASM2_IROUTE_INFO& route_info) : m_route_info(route_info) {}

    void set_listener(ASM2_CRF_IROUTING_LISTENER* listener) override { m_listener = listener; }
    // Needs a listener.
    void route(uint32_t first_node, uint32_t second_node) override;

private:
    ASM2_CRF_IROUTING_LISTENER* m_listener = nullptr;
    ASM2_IROUTE_INFO& m_route_info;
};
