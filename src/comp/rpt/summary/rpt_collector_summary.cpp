// The resource usage summary, from top to bottom.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/summary/rpt_summary_sections.h"
#include "comp/rpt/summary/rpt_survey.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

// The families with power tile settings are also those whose PLLs are counted.
constexpr DEV_FAMILY_TRAIT_ENUM k_has_plls = DEV_FAMILY_TRAIT_HAS_POWER_TILE_SETTINGS;
// Turns a count of IR_FIFO_USERDES elements into a count of SERDES channels, for devices that
// don't list the channels themselves.
constexpr int k_fifos_per_serdes_channel = 4;

// Values of CGA_ENUM_PLL_TYPE.
constexpr int k_cmu_pll_type = 9;
constexpr int k_atx_pll_type = 10;
// Added to k_atx_pll_type in add_transceiver_pll_rows, so both types share the ATX row.
constexpr int k_10g_atx_pll_type = 13;

using ELEMENTS = std::initializer_list<DEV_ELEMENT_ENUM>;

// Device capacity, the second number of most usage rows. It takes no device argument, unlike the
// rpt_count_ helpers that are handed m_device.
int available(DEV_ELEMENT_ENUM element)
{
    return CUT_RPT_UTILITY::get_dev_elements_available(element);
}

std::string plural_name(DEV_ELEMENT_ENUM element)
{
    return rpt_get_device_element_name(element) + "s";
}

// Writes the summary into one table, one group of rows per add_ method. Used counts come from the
// survey, the collector's atom counter or the CUT_RPT_UTILITY queries, and capacities from the
// device. It keeps references to the collector and the table, so both must outlive it.
class RESOURCE_SUMMARY {
public:
    // The device must not be null, since its basic info is read here;
    // collect_resource_usage_summary returns before this point when there is none. m_table and
    // m_rows write to the same table: the section functions take the table and wrap it themselves,
    // the other helpers take the rows.
    RESOURCE_SUMMARY(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, bool fractional_style)
        : m_collector(collector), m_info(collector.get_device_info()), m_device(collector.get_device()),
          m_basic_info(m_device->get_basic_info()), m_netlist(collector.get_netlist()), m_survey(collector),
          m_table(table), m_rows(table, fractional_style), m_fractional_style(fractional_style)
    {}

    // The call order is the row order of the report. One dependency goes beyond layout:
    // add_logic_section may replace m_survey.io_register_count, which add_pin_rows then reads, so
    // it has to run first. The estimator may be null.
    void add_rows(const RUTIL_RAM_ESTIMATOR* ram_estimator)
    {
        add_counted({DEV_ELEMENT_MACROCELL});
        add_logic_section();
        add_lab_row();
        add_special_cell_rows();
        add_pin_rows();
        m_rows.blank_row();
        add_hps_usage_rows(m_collector, m_table);
        m_rows.count(RDB_GLOBAL_SIGNALS, m_survey.fanouts().global_signals);
        add_memory_rows(ram_estimator);
        add_dsp_rows();
        add_clock_rows();
        add_serializer_rows();
        add_special_block_rows();
        add_transceiver_rows();
        add_macrocell_rows();
        add_io_block_rows();
        add_interconnect_usage_rows(m_collector, m_table);
        add_power_tile_rows(m_collector, m_rows);
        add_fanout_rows();
    }

private:
    // Traits are tested on the internal family, while base_family_is compares the base family. The
    // two come from different getters, so they can't be swapped freely.
    bool has_trait(DEV_FAMILY_TRAIT_ENUM trait) const
    {
        return DEV_FAMILY_MANAGER().test_trait_of(m_collector.get_internal_family(), trait);
    }

    bool base_family_is(DEV_FAMILY_ENUM family) const { return m_collector.get_base_family() == family; }

    // These families keep the first wording of the register and memory rows.
    bool has_plain_labels() const
    {
        return base_family_is(DEV_FAMILY_DASKIN) || base_family_is(DEV_FAMILY_TOLLAN) ||
               has_trait(DEV_FAMILY_TRAIT_IS_STRUCTURED_ASIC);
    }

    // True when the device describes the element and the description carries a total count. The
    // count itself is not compared with zero.
    bool is_present(DEV_ELEMENT_ENUM element) const
    {
        const DEV_ELEMENT_DESC* desc = m_collector.find_element(element);
        return desc && desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_TOTAL_COUNT);
    }

    int used(DEV_ELEMENT_ENUM element) const { return m_collector.get_atom_counter().get_count_of(element); }

    // For elements whose used count the caller works out, such as clock regions or lent
    // macrocells. add_counted leaves that count to the collector.
    void add_element(DEV_ELEMENT_ENUM element, int used_count) const
    {
        RPT_USAGE_ENTRY entry;
        RPT_COLLECTOR::set_element_usage_entry(entry, used_count, element);
        m_rows.entry(entry);
    }

    // Makes no presence test. Use add_counted_if_present for elements that some devices don't
    // describe.
    void add_counted(ELEMENTS elements) const
    {
        RPT_USAGE_ENTRY entry;
        for (const DEV_ELEMENT_ENUM element : elements) {
            m_collector.set_counted_element_usage_entry(entry, element);
            m_rows.entry(entry);
        }
    }

    void add_counted_if_present(ELEMENTS elements) const
    {
        for (const DEV_ELEMENT_ENUM element : elements)
            if (is_present(element))
                add_counted({element});
    }

    // The first matching branch wins and writes the whole logic section of that family. Families
    // that match none get the two plain rows at the end.
    void add_logic_section()
    {
        const int registers = m_survey.register_count;
        if (m_info.is_lowbeck() || m_info.is_borell() || m_info.is_hv()) {
            // The ALM form returns the number of I/O register atoms, which replaces the survey's
            // own figure. In the other forms the survey's figure stays as it was.
            if (m_fractional_style)
                m_survey.io_register_count = add_alm_logic_utilization_section(m_collector, m_table);
            else
                add_alut_logic_utilization_section(m_collector, m_table, registers);
        } else if (m_info.is_family_castline()) {
            add_castline_cle_section(m_collector, m_table);
        } else if (m_info.is_pendrowii() || m_info.is_sorrel()) {
            add_le_logic_utilization_section(m_collector, m_table, registers);
        } else if (m_info.is_daskin()) {
            add_daskin_lcell_section(m_collector, m_table, registers);
        } else if (base_family_is(DEV_FAMILY_TOLLAN)) {
            m_rows.usage(RDB_REGISTERS, registers, available(DEV_ELEMENT_MACROCELL));
            // The register capacity above counts macrocells alone. This holds only while such a
            // device has no logic elements, which would otherwise be missing from the total.
            INTERNAL_ASSERT_TEXT(available(DEV_ELEMENT_LE) == 0,
                                 "CUT_RPT_UTILITY::get_dev_elements_available( DEV_ELEMENT_LE ) == 0");
        } else {
            // Virtual pins are taken out of the logic element count, as add_special_cell_rows
            // reports them separately. With 1000 elements used and 12 virtual pins the row shows
            // 988.
            m_rows.usage(RDB_TOTAL_LOGIC_ELEMENTS,
                         CUT_RPT_UTILITY::get_logic_elements_used(m_netlist) - m_survey.virtual_pins,
                         CUT_RPT_UTILITY::get_logic_elements_available());
            // Capacity is the sum of I/O registers, macrocells and logic elements. With an
            // estimate of 200 I/O registers, no macrocells and 5000 logic elements it is 5200.
            m_rows.usage(RDB_REGISTERS, registers,
                         rpt_estimate_io_registers_available(m_device, m_collector.get_internal_family()) +
                             available(DEV_ELEMENT_MACROCELL) + available(DEV_ELEMENT_LE));
        }
    }

    // The sections of the other families have their own.
    void add_lab_row() const
    {
        const DEV_ELEMENT_DESC* lab = m_collector.find_element(DEV_ELEMENT_LAB);
        // The description may be null, so it is tested before the count is read.
        const bool device_has_labs = lab && lab->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) >= 1;
        if (!device_has_labs || !(m_info.is_daskin() || m_info.is_sorrel() || m_info.is_pendrowii()))
            return;
        // Without a placement the row says that the figure is not available, so that it can't be
        // mistaken for a count of zero.
        if (!m_collector.is_placed()) {
            m_rows.text(fmt::format("{} {}", RDB_TOTAL, plural_name(DEV_ELEMENT_LAB)), RDB_NOT_AVAIL);
            return;
        }
        // No ALE counts are at hand here, so null makes the function count the collector's LAB
        // vector instead.
        const RPT_COUNT labs = get_lab_usage_label_and_count(m_collector, nullptr);
        m_rows.usage(labs.label, labs.value, available(DEV_ELEMENT_LAB));
    }

    void add_special_cell_rows() const
    {
        if (base_family_is(RPT_SURVEY::k_carry_chain_family))
            m_rows.count("Logic elements in carry chains", m_survey.carry_chain_cells);
        if (base_family_is(DEV_FAMILY_TOLLAN))
            m_rows.count(RDB_TOTAL_MCELL_PTERMS, m_survey.mcell_pterms);
        // Shown only when there are such atoms. The wording depends on whether the device is built
        // from CLEs.
        if (m_survey.user_inserted_atoms > 0)
            m_rows.count(available(DEV_ELEMENT_CLE) > 0 ? RDB_USER_INSERTED_CLCELL_MACROS : RDB_USER_INSERTED_LCELLS,
                         m_survey.user_inserted_atoms);
        // Measured against the logic elements in use, not those of the device: 30 multiplier cells
        // in a design of 120 elements read as 30 of 120. The row depends on any_multiplier_bit,
        // not on the cell count.
        if (m_survey.any_multiplier_bit)
            m_rows.usage(plural_name(DEV_ELEMENT_LE) + " in multiplier mode", m_survey.multiplier_mode_cells,
                         used(DEV_ELEMENT_LE));
        if (has_trait(DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS))
            m_rows.number(RDB_VIRTUAL_PINS, m_survey.virtual_pins);
    }

    void add_pin_rows() const
    {
        m_rows.usage(RDB_USER_IO_PINS, CUT_RPT_UTILITY::get_user_pins_used(m_collector.get_atoms_besides_logic()),
                     CUT_RPT_UTILITY::get_user_pins_available());
        m_rows.usage(RPT_SUB + RDB_CLOCK_PINS, m_survey.clock_pins_used,
                     rpt_count_available_pads(m_device, DEV_PAD_BOOL_IS_CLOCK_PAD, false));
        // The row is left out on devices without dedicated input pads, so it never has a capacity
        // of zero.
        if (const int inputs = rpt_count_available_pads(m_device, DEV_PAD_BOOL_IS_DEDICATED_INPUT, false))
            m_rows.usage(RPT_SUB + RDB_DEDICATED_INPUT_PINS, m_survey.dedicated_inputs_used, inputs);

        // By now this is either the survey's count or the one the ALM form stored in
        // add_logic_section.
        if (m_survey.io_register_count == 0)
            return;
        if (m_fractional_style) {
            rpt_debug_message("I/O DFFs: %d", m_survey.io_register_count);
            m_rows.number(RDB_TOTAL_IO_REGISTERS, m_survey.io_register_count);
        } else if (has_plain_labels()) {
            m_rows.number(RDB_NUM_IO_REGISTERS, m_survey.io_register_count);
        }
    }

    void add_memory_rows(const RUTIL_RAM_ESTIMATOR* estimator) const
    {
        CUT_RAM_BLOCK_COUNTS blocks = CUT_RPT_UTILITY::get_memory_block_counts(m_collector.get_atoms_besides_logic());
        // When the atoms contain no memory blocks of any type, the estimator's counts stand in if
        // there is one. The replaced counts feed both the block rows and the implementation bits
        // below.
        if (blocks == CUT_RAM_BLOCK_COUNTS{} && estimator)
            blocks = estimator->get_memory_block_counts();
        for (const auto type : {CDB_RAM_BLOCK_TYPE_SMALL, CDB_RAM_BLOCK_TYPE_MEDIUM, CDB_RAM_BLOCK_TYPE_LARGE})
            add_element(cdb_get_ram_element(type), blocks[type]);
        add_element(DEV_ELEMENT_EAB, 0);

        // Devices whose ESBs can work as macrocells get these two rows with a used count fixed at
        // zero.
        if (const int macrocells = rpt_get_esb_macrocells(m_basic_info); macrocells > 0) {
            m_rows.usage(RDB_MCELLS, 0, macrocells);
            m_rows.usage(RDB_ESB_PTERM_BITS_USED, 0, rpt_get_esb_bits(m_basic_info));
        }
        if (const int flash_blocks = rpt_get_unvm_blocks(m_basic_info); flash_blocks > 0)
            m_rows.usage(RDB_UFMS, m_survey.unvm_atoms, flash_blocks);
        if (is_present(DEV_ELEMENT_LUTRAM))
            m_rows.number(RDB_TOTAL_LUTRAM_BITS,
                          CUT_RPT_UTILITY::get_lutram_bits_used(m_collector.get_atoms_besides_logic()));

        // Both rows share this capacity and are dropped when the device has no RAM bits. The first
        // takes its used bits from the atoms, the second computes them from the block counts, so
        // with estimated blocks the two have different sources.
        if (const int bits = CUT_RPT_UTILITY::get_ram_bits_available(); bits > 0) {
            m_rows.usage(has_plain_labels() ? RDB_TOTAL_MEMORY_BITS : RDB_TOTAL_BLOCK_MEMORY_BITS,
                         CUT_RPT_UTILITY::get_ram_bits_used(m_collector.get_atoms_besides_logic()), bits);
            m_rows.usage(has_plain_labels() ? RDB_TOTAL_RAM_BLOCK_BITS : RDB_TOTAL_BLOCK_MEMORY_IMPL_BITS,
                         rpt_compute_block_memory_bits(blocks, 0, m_basic_info), bits);
        }
    }

    const char* get_dsp_element_label() const
    {
        // These two families have a wording of their own, so the question of 18-bit or 9-bit
        // elements is not asked for them.
        if (m_info.is_pendrowii() || m_info.is_sorrel())
            return RDB_DSP_9_BIT_BLOCK_ELEMENTS_PENDROWII;
        return CUT_RPT_UTILITY::mac_block_uses_18_bit_elements() ? RDB_DSP_18_BIT_BLOCK_ELEMENTS
                                                                 : RDB_DSP_9_BIT_BLOCK_ELEMENTS;
    }

    void add_dsp_rows() const
    {
        // Here the used MAC atoms are compared directly with the MAC elements of the device. The
        // other families count in multiplier elements, whose width get_dsp_element_label names.
        if (m_info.is_hv())
            m_rows.usage(RDB_DSP_CLES, used(DEV_ELEMENT_MAC), available(DEV_ELEMENT_MAC));
        else
            m_rows.usage(get_dsp_element_label(),
                         CUT_RPT_UTILITY::get_dsp_mac_elements_used(m_collector.get_atoms_besides_logic()),
                         CUT_RPT_UTILITY::get_dsp_mac_elements_available());
        // It is enough that the device describes the element. Unlike is_present, this doesn't ask
        // for a total count.
        if (m_collector.find_element(DEV_ELEMENT_FP_DSP_CLE))
            m_rows.usage(RDB_FP_DSP_CLES, used(DEV_ELEMENT_FP_DSP_CLE), available(DEV_ELEMENT_FP_DSP_CLE));
        if (m_collector.find_element(DEV_ELEMENT_UIB_CLE))
            m_rows.usage(RDB_UIB_CLES, used(DEV_ELEMENT_UIB_CLE), available(DEV_ELEMENT_UIB_CLE));
    }

    void add_clock_rows() const
    {
        // This tests the family stored in the device's basic info, where has_trait would test the
        // collector's internal family.
        if (DEV_FAMILY_MANAGER().test_trait_of(m_basic_info->get_family_enum(), k_has_plls))
            add_counted({DEV_ELEMENT_PLL, DEV_ELEMENT_FRACTIONAL_PLL});

        // Chooses the element that names the row and gives its capacity. The wire is taken only
        // when the device has no lines but does have wires: 0 lines and 16 wires give the wire, 0
        // and 0 give the line.
        const auto line_or_wire = [](DEV_ELEMENT_ENUM line, DEV_ELEMENT_ENUM wire) {
            return available(line) == 0 && available(wire) > 0 ? wire : line;
        };
        const RPT_CLOCK_REGION_USAGE& usage = m_survey.clock_regions();
        add_element(line_or_wire(DEV_ELEMENT_GLOBAL_CLOCK, DEV_ELEMENT_GLOBAL_CLOCK_WIRE), usage.global_outputs);
        add_element(line_or_wire(DEV_ELEMENT_LOCAL_CLOCK, DEV_ELEMENT_REGIONAL_CLOCK_WIRE), usage.quadrants);
        m_rows.usage(plural_name(DEV_ELEMENT_FAST_CLOCK), usage.octants, rpt_count_dkn_fclk_elements());

        // The capacity comes from die elements that have a periphery clock buffer location. The
        // fallback is an element type for that count; the combined horizontal and vertical row has
        // no single one and passes DEV_ELEMENT_INVALID.
        const auto add_periphery_clocks = [&](const std::string& label, DEV_ELEMENT_ENUM fallback) {
            m_rows.usage(label, usage.pclk_regions,
                         rpt_count_die_elements_with_location_value(DEV_PHYS_IMPL_PERIPHERY_CLKBUF, fallback));
        };
        // Periphery clock wires take precedence over the horizontal and vertical clocks. A device
        // with neither gets no row.
        if (available(DEV_ELEMENT_PERIPHERY_CLOCK_WIRE) > 0)
            add_periphery_clocks(plural_name(DEV_ELEMENT_PERIPHERY_CLOCK_WIRE), DEV_ELEMENT_PERIPHERY_CLOCK_WIRE);
        else if (available(DEV_ELEMENT_HORIZONTAL_PERIPHERY_CLOCK) > 0)
            add_periphery_clocks(plural_name(DEV_ELEMENT_HORIZONTAL_PERIPHERY_CLOCK) + " and " +
                                     plural_name(DEV_ELEMENT_VERTICAL_PERIPHERY_CLOCK),
                                 DEV_ELEMENT_INVALID);
    }

    void add_serializer_rows() const
    {
        if (has_trait(DEV_FAMILY_TRAIT_COUNTS_LVDS_FROM_PADS)) {
            const RPT_LVDS_CHANNELS channels = rpt_count_lvds_channels_available(m_device);
            m_rows.usage(plural_name(DEV_ELEMENT_LVDS_TX), used(DEV_ELEMENT_LVDS_TX), channels.transmitters);
            m_rows.usage(plural_name(DEV_ELEMENT_LVDS_RX), used(DEV_ELEMENT_LVDS_RX), channels.receivers);
        } else {
            add_counted_if_present({DEV_ELEMENT_LVDS_TX, DEV_ELEMENT_LVDS_RX});
        }

        if (!is_present(DEV_ELEMENT_SERDES_CHANNEL) && !is_present(DEV_ELEMENT_IR_FIFO_USERDES))
            return;
        // Without channel elements the channels are derived from the FIFOs, rounded down: 80 FIFOs
        // make 20 channels, and so do 82. The result is the capacity of the transmitter row and of
        // the receiver row alike.
        const int channels = is_present(DEV_ELEMENT_SERDES_CHANNEL)
                                 ? available(DEV_ELEMENT_SERDES_CHANNEL)
                                 : available(DEV_ELEMENT_IR_FIFO_USERDES) / k_fifos_per_serdes_channel;
        m_rows.usage("SERDES Transmitters", CUT_RPT_UTILITY::get_serdes_tx_fifos_used(m_netlist), channels);
        m_rows.usage("SERDES Receivers", CUT_RPT_UTILITY::get_serdes_rx_fifos_used(m_netlist), channels);
    }

    void add_special_block_rows() const
    {
        if (has_trait(DEV_FAMILY_TRAIT_REPORTS_JTAG_PINS))
            add_counted({DEV_ELEMENT_JTAG});
        add_counted_if_present(
            {DEV_ELEMENT_SERIAL_FLASH_INTERFACE, DEV_ELEMENT_CRC_BLOCK, DEV_ELEMENT_REMOTE_UPDATE_BLOCK});
        // These blocks appear only when the setting asks for them. The oscillator is added in a
        // separate call so that it stays below them.
        if (cfg_is_on("rpt_show_bias_tsd_resource_count"))
            add_counted_if_present({DEV_ELEMENT_BIAS_BLOCK, DEV_ELEMENT_TEMPERATURE_SENSOR});
        add_counted_if_present({DEV_ELEMENT_OSCILLATOR});
    }

    void add_transceiver_rows() const
    {
        // The presence of this element selects the first of three transceiver layouts. The early
        // return keeps the rows of the other layouts out.
        if (is_present(DEV_ELEMENT_HSSI_TX_PMA)) {
            add_counted(
                {DEV_ELEMENT_HSSI_RX_PCS, DEV_ELEMENT_HSSI_RX_PMA, DEV_ELEMENT_HSSI_TX_PCS, DEV_ELEMENT_HSSI_TX_PMA});
            // The PLL rows walk the whole netlist, which is done only when the device has these
            // PLLs.
            if (is_present(DEV_ELEMENT_HSSI_PLL))
                add_transceiver_pll_rows();
            return;
        }
        add_counted_if_present({DEV_ELEMENT_HSSI_HARD_IP});
        if (is_present(DEV_ELEMENT_HSSI_TRIPLET_RX_PMA))
            add_counted({DEV_ELEMENT_HSSI_8G_RX_PCS, DEV_ELEMENT_HSSI_10G_RX_PCS, DEV_ELEMENT_HSSI_TRIPLET_RX_PMA,
                         DEV_ELEMENT_HSSI_8G_TX_PCS, DEV_ELEMENT_HSSI_10G_TX_PCS, DEV_ELEMENT_HSSI_TRIPLET_TX_PMA,
                         DEV_ELEMENT_LC_PLL});
        else
            add_counted({DEV_ELEMENT_HSSI_RX, DEV_ELEMENT_HSSI_TX});
    }

    void add_transceiver_pll_rows() const
    {
        // Counts atoms by PLL type; atoms without the parameter are skipped. Looking up a type
        // that never occurred yields zero, so the rows below need no test. Types 9, 9, 10 and 13
        // give two CMU and two ATX PLLs.
        std::map<int, int> used_by_type;
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
            if (const std::optional<int> type = atom->get(CGA_ENUM_PLL_TYPE))
                ++used_by_type[*type];
        // Both kinds of PLL are the same device element, so the physical implementation is what
        // splits the capacity between the two rows.
        m_rows.usage("HSSI CMU PLLs", used_by_type[k_cmu_pll_type],
                     rpt_count_enabled_blocks(m_device, DEV_ELEMENT_HSSI_PLL, DEV_PHYS_IMPL_HSSI_CENTRAL));
        m_rows.usage("HSSI ATX PLLs", used_by_type[k_atx_pll_type] + used_by_type[k_10g_atx_pll_type],
                     rpt_count_enabled_blocks(m_device, DEV_ELEMENT_HSSI_PLL, DEV_PHYS_IMPL_HSSI_LC));
    }

    void add_macrocell_rows() const
    {
        add_counted({DEV_ELEMENT_SHAREABLE_EXPANDER});
        // Used parallel expanders are the macrocells that the survey found lending theirs.
        add_element(DEV_ELEMENT_PARALLEL_EXPANDER, m_survey.lending_mcells);
        m_rows.usage(RDB_TURBO_BIT_USED, m_survey.turbo_mcells, available(DEV_ELEMENT_MACROCELL));
    }

    void add_io_block_rows() const
    {
        const DEV_ELEMENT_DESC* io = m_collector.find_element(DEV_ELEMENT_IO);
        // The termination control row applies only where the I/O element is a composite one. The
        // description may be null.
        if (io && io->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE))
            add_counted({DEV_ELEMENT_TERMINATION_CONTROL});
        add_counted({DEV_ELEMENT_HARD_MEMORY_CONTROLLER});
    }

    void add_fanout_rows() const
    {
        const RPT_FANOUT_SURVEY& fanouts = m_survey.fanouts();
        // A design without any fan-out gets none of these rows.
        if (fanouts.total_fanout <= 0)
            return;
        m_rows.count(RDB_MAX_FANOUT, fanouts.max_fanout);
        if (fanouts.highest_nonglobal_fanout > 0)
            m_rows.count(RDB_HIGHEST_NONGLOBAL_FANOUT, fanouts.highest_nonglobal_fanout);
        m_rows.count(RDB_TOTAL_FANOUT, fanouts.total_fanout);
        // The factor 1.0 forces a floating-point division: a total fan-out of 10 over 4 atoms
        // gives 2.50, not 2.
        const double average = fanouts.max_fanout > 0 ? 1.0 * fanouts.total_fanout / m_survey.atom_count : 0.0;
        m_rows.text(RDB_AVERAGE_FANOUT, fmt::format("{:.2f}", average));
    }

    RPT_COLLECTOR& m_collector;
    const RPT_DEVICE_INFO& m_info;
    // Must stay declared before m_basic_info, which is initialized from it. Members are
    // initialized in the order of declaration, whatever the initializer list says.
    const DEV_DEVICE* m_device;
    const DEV_BASIC_INFO* m_basic_info;
    const CDB_ATOM_NETLIST* m_netlist;
    // Not const, because add_logic_section stores the I/O register count of the ALM form in it.
    RPT_SURVEY m_survey;
    RDB_TABLE_OBJECT& m_table;
    // Adding rows through it does not change this object, which is why most add_ methods can be
    // const.
    RPT_SUMMARY_ROWS m_rows;
    bool m_fractional_style;
};

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_resource_usage_summary(bool fractional_style)
{
    // Callers get a null table when no device is loaded.
    if (!m_dev_device)
        return nullptr;
    INTERNAL_ASSERT_TEXT(DEV_FAMILY_MANAGER().has_new_ddb_support(m_internal_device_family),
                         "fam_info.has_new_ddb_support(user_device)");
    const double start_time = gen_get_sec_wallclock();
    // Runs before RESOURCE_SUMMARY is built, since its constructor already hands the collector to
    // the survey.
    load_die_route_and_place_data();
    const RUTIL_RAM_ESTIMATOR* ram_estimator = get_ram_estimator();
    if (m_ram_estimator)
        rpt_debug_message("collect_resource_usage_summary checkpoint #1 = %d", rpt_seconds_since(start_time));

    // The fractional style has a third column for the percentage. The same flag goes to
    // RESOURCE_SUMMARY, so that header and rows agree on the layout.
    std::vector<std::string> header = {RDB_RESOURCE, RDB_USAGE};
    if (fractional_style)
        header.emplace_back(RDB_PERCENTAGE);
    RPT_TABLE table = new_table(fmt::format("Fitter {}", RDB_RESOURCE_USAGE_SUMMARY_NAME), header);
    // The temporary lives until the end of this statement, well within the lifetime of the table
    // it refers to.
    RESOURCE_SUMMARY(*this, *table, fractional_style).add_rows(ram_estimator);
    return table;
}
