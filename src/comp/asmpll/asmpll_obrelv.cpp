/*
 * Turns the block-level connection names and clock inputs of the OBRELV family into arch group
 * records. process_atom hands an atom to the clock buffer step first and then, by its kind, to at
 * most one of the serdes DPA, leveling and fractional PLL steps. The table that the constructor
 * fills is what find_obrelv_blc searches, and walk_blc_names reaches it through the callback it is
 * given for each clock buffer. The serdes and leveling steps only pick the input terminals;
 * process_lvds_clock_input does the work on them.
 */
#include "comp/asmpll/asmpll_lvds.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr DB_INPUT_PORT_TYPE k_dpa_clock_port = DB_SERDES_DPA_CLOCK;
constexpr DB_INPUT_PORT_TYPE k_lvds_clock_ports[] = {DB_SERDES_TX_CLOCK, DB_SERDES_RX_CLOCK};
constexpr DB_INPUT_PORT_TYPE k_leveling_clock_port = DB_LEVELING_CLOCK_IN;
constexpr int k_phy_clkbuf_inputs = 4;

} // namespace

ASMPLL_28NM_OBRELV_MODEL::ASMPLL_28NM_OBRELV_MODEL()
{
    // The table has to be complete before the model is registered. A constructor cannot reach an
    // override in a derived class, so a derived model has to add its own rows from its own
    // constructor.
    ASMPLL_28NM_OBRELV_MODEL::build_blc_to_archgroup_type_map();
    register_asmpll_model(this);
}

ASMPLL_28NM_OBRELV_MODEL::~ASMPLL_28NM_OBRELV_MODEL() = default;

void ASMPLL_28NM_OBRELV_MODEL::build_blc_to_archgroup_type_map()
{
    // Keys with an underscore are matched by the first lookup of find_obrelv_blc, which takes two
    // tokens of the name; keys without one are matched by the second, which takes the first token
    // less its last character. Several keys may share a type, as GCLKMUXSEL and QCLKMUXSEL do with
    // 2718.
    static const std::pair<const char*, int> rows[] = {
        {"GCLKMUXSEL", 2718},
        {"QCLKMUXSEL", 2718},
        {"CLKPIN", 2719},
        {"NCLKPIN", 2720},
        {"ORPHANPLLC", 2721},
        {"GCLK_SWITCHMUXSEL", 2734},
        {"GCLKMUXFDBK_ENA", 2731},
        {"GCLKMUXFDBK_SEL", 2729},
        {"QCLK_QMUXFDBKENA", 2732},
        {"QCLKMUXFDBK_ENA", 2732},
        {"QCLK_QMUXFDBKSEL", 2730},
        {"CLK_FDBKOUTSEL", 2727},
        {"CLK_ORPHANFDBKOUTSEL", 2728},
        {"GCLK_IQCLKMUXSEL", 2722},
        {"QCLK_TOPIQCLKMUXSEL", 2723},
        {"QCLK_BOTTOMIQCLKMUXSEL", 2724},
    };
    for (const auto& [key, type] : rows)
        m_blc_to_archgroup_type_map[key] = arch_group_type(type);
}

void ASMPLL_28NM_OBRELV_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    process_clock_buffer_or_select(atom);
    if (atom->is_serdes_dpa())
        process_serdes_dpa_atom(atom);
    else if (atom->is_leveling_delay_chain() || atom->is_phy_clkbuf())
        process_leveling_delay_chain_atom(atom);
    else if (atom->is_fractional_pll())
        process_fractional_pll_atom(atom);
}

bool ASMPLL_28NM_OBRELV_MODEL::find_obrelv_blc(const std::string& name, ASMDB_ARCH_GROUP_TYPE& type,
                                               uint32_t& ag_index) const
{
    const size_t first = name.find('_');
    const size_t second = first == std::string::npos ? first : name.find('_', first + 1);
    // With fewer than two underscores the substring runs to the end and the key is the whole name.
    // "GCLK_SWITCHMUXSEL_5_RE" gives "GCLK_SWITCHMUXSEL", which is type 2734.
    std::string key = name.substr(0, second);
    const ASMDB_ARCH_GROUP_TYPE* found = find_blc_type(key);
    if (found == nullptr) {
        // The first token without its last character, as the premux and switch names have it.
        const std::string token = name.substr(0, first);
        // The test for an empty token keeps size() - 1 from wrapping round when the name starts
        // with an underscore or is empty.
        key = token.empty() ? token : token.substr(0, token.size() - 1);
        if (contains(key, "PREMUXSEL"))
            key = contains(name, "_CLKPIN") ? "CLKPIN" : contains(name, "_NCLKPIN") ? "NCLKPIN" : "ORPHANPLLC";
        else if (contains(key, "SWITCHMUXSEL"))
            key = "SWITCHMUXSEL";
        found = find_blc_type(key);
    }
    if (found == nullptr) {
        // Names with IQCLK or CLKPIN may lack a row and are passed over with false; another name
        // without a row is an internal error.
        if (!contains(name, "IQCLK") && !contains(name, "CLKPIN"))
            INTERNAL_ERROR_FMT("Unsupported BLC re {}", name);
        return false;
    }
    type = *found;
    const std::string shortened = name.substr(0, name.size() - k_re_suffix_length);
    const bool is_plain_mux = key == "GCLKMUXSEL" || key == "QCLKMUXSEL";
    // The two plain muxes search the bare key, which ends in no digit, so the digits of their
    // names do not reach ag_index. The others pass the name without "_RE", for example
    // "GCLK_SWITCHMUXSEL_5".
    ag_index = static_cast<uint32_t>(get_index_from_string_at_end(is_plain_mux ? key.c_str() : shortened.c_str()));
    return true;
}

bool ASMPLL_28NM_OBRELV_MODEL::get_archgroup_setting_from_re_netlist(ASMPLL_CLKBUF_ATOM_INFO* info,
                                                                     const CDB_ATOM_ITERM* iterm, CDB_RE_TYPE type,
                                                                     bool skip_to_cluster)
{
    // A name without a row returns false before anything is added, so the record stays as it was.
    const auto add_record = [this](ASMPLL_CLKBUF_ATOM_INFO* record, const std::string& name, uint32_t setting) {
        ASMDB_ARCH_GROUP_TYPE record_type{};
        uint32_t ag_index = k_no_index;
        if (!find_obrelv_blc(name, record_type, ag_index))
            return false;
        record->add(record_type, setting, ag_index, ASMPLL_AG_INDEX_AND_SETTING::CLOCK_BUFFER_RECORD);
        return true;
    };
    return walk_blc_names(info, iterm, type, skip_to_cluster, add_record);
}

void ASMPLL_28NM_OBRELV_MODEL::process_serdes_dpa_atom(const CDB_ATOM_NODE* atom)
{
    const int atom_x = location_x(expect_gid(atom));
    process_lvds_clock_input(LVDS_CLOCK::OBRELV_DPA, atom->get_input_term_by_type(k_dpa_clock_port, 0), atom_x);
    // The transmit and receive clocks follow the same LVDS procedure; only the DPA clock above has
    // one of its own.
    for (const DB_INPUT_PORT_TYPE port : k_lvds_clock_ports)
        process_lvds_clock_input(LVDS_CLOCK::OBRELV_LVDS, atom->get_input_term_by_type(port, 0), atom_x);
}

void ASMPLL_28NM_OBRELV_MODEL::process_leveling_delay_chain_atom(const CDB_ATOM_NODE* atom)
{
    const int atom_x = location_x(expect_gid(atom));
    if (atom->is_leveling_delay_chain()) {
        process_lvds_clock_input(LVDS_CLOCK::OBRELV_LEVELING, atom->get_input_term_by_type(k_leveling_clock_port, 0),
                                 atom_x);
        return;
    }
    // A PHY clock buffer has no leveling port, so its four ordinary clock inputs go through the
    // leveling procedure one by one.
    for (int index = 0; index < k_phy_clkbuf_inputs; ++index)
        process_lvds_clock_input(LVDS_CLOCK::OBRELV_LEVELING, atom->get_input_term_by_type(k_clock_port, index),
                                 atom_x);
}
