/*
 * Answers questions about the source netlist from flags fixed at construction.
 */
#include "comp/h/asmcc_netlist_faq_export.h"

#include "platform/base/internal_error.h"

ASMCC_NETLIST_FAQ::ASMCC_NETLIST_FAQ(ASMCC_SOURCE_NETLIST_TYPE source_type, bool prewired_periphery,
                                     bool processing_set_inverted, bool transform_set_inverted, bool bits_set_inverted)
    : m_source_type(source_type), m_prewired_periphery(prewired_periphery), m_processed{processing_set_inverted},
      m_transformed{transform_set_inverted}, m_as_bits{bits_set_inverted}
{}

bool ASMCC_NETLIST_FAQ::source_netlist_contains_routing_data() const
{
    switch (m_source_type) {
    case ASMCC_SOURCE_NETLIST_SYNTHESIZED:
    case ASMCC_SOURCE_NETLIST_PLACED: return false;
    case ASMCC_SOURCE_NETLIST_ROUTED: return true;
    }
    // Reached only by a value that no case lists; no return follows.
    INTERNAL_ERROR("Unrecognized type");
}

bool ASMCC_NETLIST_FAQ::netlist_options_prohibit_a_good_configuration_file() const
{
    // Any atom missing from either set is enough to prohibit the file.
    if (!m_processed.contains_all() || !m_transformed.contains_all())
        return true;
    // Even with complete sets, the netlist must be routed, its periphery prewired and its
    // configuration data not marked unsafe.
    return m_source_type != ASMCC_SOURCE_NETLIST_ROUTED || !m_prewired_periphery || m_configuration_data_unsafe;
}
