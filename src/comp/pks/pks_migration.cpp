/*
 * Turns the project's two lists of migration devices, the ordinary one and the technology one,
 * into a checked set of targets for the current part. Names are resolved to parts and accepted,
 * skipped or refused; the accepted ones are then checked for installation and for validity
 * together, and at last the current device is cut down to the shared pins and its I/O count
 * compared with the design's. One MIGRATION object holds the state of one call, and its steps
 * depend on their order, because later ones read the lists that earlier ones fill.
 */
#include "comp/pks/pks_migration.h"

#include "comp/pks/pks_common.h"
#include "platform/base/text.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_atom_counter.h"

namespace {

using NAME_SET = std::set<std::string>;

// The FPGA families that have structured-ASIC companions, and those companions.
constexpr DEV_FAMILY_ENUM k_prototype_families[] = {DEV_FAMILY_LOWBECK, DEV_FAMILY_BORELL, DEV_FAMILY_WJW,
                                                    DEV_FAMILY_WJW_LOGIC};
// While the technology option is set, a base part whose family is in neither array gets no
// validity check from lists_are_valid().
constexpr DEV_FAMILY_ENUM k_structured_asic_families[] = {DEV_FAMILY_MERROW, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV};

// A missing option reads as empty text. The set drops repeated names and sorts the rest, so B,A,B
// becomes A, B, and devices are later considered in that order, not in the project's.
NAME_SET get_migration_device_list(const HDB_STRING_OPTION* option)
{
    const std::vector<std::string> names = gen_split(option ? option->get_value() : "", ",");
    return {names.begin(), names.end()};
}

bool is_usable_migration_part(DEV_PART_ENUM part)
{
    const DEV_PART_MANAGER part_mgr;
    const DEV_DEVICE_ENUM device = part_mgr.get_device_of(part);
    // The test for a real part stands first, so the trait and installation lookups are not made
    // for a name that resolved to no part.
    return pks_is_real_part(part) && !part_mgr.test_part_trait_of(part, DEV_PART_TRAIT_NOT_USABLE) &&
           part_mgr.device_is_installed(device, part) &&
           !part_mgr.test_device_trait_of(device, DEV_DEVICE_TRAIT_NO_MIGRATION_TARGET);
}

std::string join_names(const DEV_PART_LIST& parts)
{
    std::string names;
    // The parentheses keep the part name outside the choice of separator; without them the first
    // name would be lost. Two parts give "A, B".
    for (const DEV_PART_ENUM part : parts)
        names += (names.empty() ? "" : ", ") + dstr_get_user_string(part);
    return names;
}

// Both kinds of conflict are posted when both occur, so the user sees them in one run. A failure
// that names no part trips the assertion, since there would be nothing to report.
bool check_migration_validity(DEV_PART_ENUM part, const DEV_PART_LIST& targets)
{
    DEV_PART_LIST illegal, conflicting;
    if (DEV_PART_MANAGER().migration_is_valid(part, targets, &illegal, &conflicting))
        return true;
    INTERNAL_ASSERT_TEXT(!illegal.empty() || !conflicting.empty(),
                         "Migration validity check failed without listing conflicts");
    if (!illegal.empty())
        EPKS_PKS_INVALID_DEV_MIG_DEVICES_SPECIFIED.post(join_names(illegal));
    if (!conflicting.empty())
        EPKS_PKS_CONFLICTING_DEV_MIG_DEVICES_SPECIFIED.post(join_names(conflicting));
    return false;
}

int count_migratable_pins(const DEV_DEVICE& device)
{
    const DEV_PKG_INFO* package = device.get_pkg_info();
    int count = 0;
    for (int pin = 0; pin < package->get_number_of_pins(); ++pin) {
        // Only the first pad decides for a pin, so a pin with several pads counts at most once and
        // a pin without pads counts as 0.
        const std::vector<int>& pad_ids = package->get_list_of_pad_ids(pin);
        const DEV_PAD* pad = pad_ids.empty() ? nullptr : device.get_pad_info()->get_pad(pad_ids.front());
        count += pad && pad->get_bool_data(DEV_PAD_BOOL_IS_IO_PAD);
    }
    return count;
}

// Serves a single run: the lists start empty and are not reset by process(). The chip entry and
// the options are borrowed, and the constructor already reads the device name through the options,
// so neither may be null.
class MIGRATION {
public:
    MIGRATION(CDB_CHIP_DB_ENTRY* chip, const HDB_CHIP* options)
        : m_chip(chip), m_options(options), m_family(chip->get_internal_family_enum()),
          m_base_part(dstr_get_dev_part_enum_by_string(options->get_device()->get_name())),
          m_technology_option(HDB_STRING_OPTION::get_string_option(options, ACF_TECHNOLOGY_MIGRATION_DEVICES))
    {}

    // True also covers the cases with nothing to migrate: a family without the feature, two empty
    // lists, or lists that lists_can_be_processed() turns away.
    bool process()
    {
        const NAME_SET migration_names =
            get_migration_device_list(HDB_STRING_OPTION::get_string_option(m_options, ACF_MIGRATION_DEVICES));
        const NAME_SET technology_names = get_migration_device_list(m_technology_option);
        if (!pks_family_has(m_family, DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION) ||
            (migration_names.empty() && technology_names.empty()))
            return true;
        if (!lists_can_be_processed(technology_names))
            return true;

        // Cleared before any name is judged, so names from an earlier run do not survive when the
        // early return below is taken.
        m_chip->set_dev_mig_targeted_device({});
        for (const std::string& name : migration_names)
            consider_migration_device(name);
        for (const std::string& name : technology_names)
            consider_technology_device(name);
        // One rejected technology device drops the whole request, including ordinary devices that
        // were already accepted.
        if (m_targeted_names.empty() || m_technology_rejected)
            return m_all_installed;

        // From here on the names stay on the chip entry even if a later check makes the result
        // false.
        m_chip->set_dev_mig_targeted_device(m_targeted_names);
        init_twinpad_option();
        // An uninstalled target does not end the run here; it clears m_all_installed, which is
        // read at the end, so the user also gets the messages of the remaining checks.
        check_for_uninstalled_targets();
        if (!lists_are_valid())
            return false;
        post_device_list();
        // Kept in a variable of its own so that the narrowing and its pin messages happen even
        // when m_all_installed is already false.
        const bool pins_suffice = narrow_current_device();
        return pins_suffice && m_all_installed;
    }

private:
    bool lists_can_be_processed(const NAME_SET& technology_names) const
    {
        if (!pks_is_real_part(m_base_part)) {
            WPKS_PKS_MIGRATION_IGNORED_FOR_AUTO.post();
            return false;
        }
        // The set has merged repeated names by now, so A,A passes as one device while A,B is
        // refused unless the configuration switch is on.
        if (m_technology_option && technology_names.size() != 1 &&
            !cfg_is_on("pks_allow_multiple_technology_migration_devices")) {
            DEBUG_PRINTF("Multiple Techonlogy migration devices assigned: %s",
                         m_technology_option->get_value().c_str());
            EPKS_PKS_DEV_MIG_INVALID_TECHNOLOGY_MIG_DEVICE1.post(m_technology_option->get_value());
            return false;
        }
        return true;
    }

    void accept(const std::string& name, DEV_PART_ENUM part, DEV_PART_LIST& list)
    {
        // The base part is no target of its own; narrow_current_device() adds it later. A part
        // named in both lists enters m_all_parts twice but m_targeted_names once.
        if (part == m_base_part)
            return;
        DEBUG_PRINTF("Selected migration device: %s", name.c_str());
        m_targeted_names.insert(name);
        m_all_parts.push_back(part);
        list.push_back(part);
    }

    // An unusable name costs only an information message, and the other names are still
    // considered.
    void consider_migration_device(const std::string& name)
    {
        const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(name);
        if (is_usable_migration_part(part))
            return accept(name, part, m_migration_parts);
        DEBUG_PRINTF("The selected migration device, %s, is invalid", name.c_str());
        IPKS_PKS_DEV_MIG_INVALID_MIG_DEVICE.post(name);
    }

    // A usable part is an installed one, so none is refused here for that reason.
    void consider_technology_device(const std::string& name)
    {
        const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(name);
        if (!is_usable_migration_part(part)) {
            // The placeholder for no device is passed over without a message.
            if (name != "<None>") {
                DEBUG_PRINTF("The selected Tech migration device, %s, is invalid", name.c_str());
                IPKS_PKS_DEV_MIG_INVALID_MIG_DEVICE.post(name);
            }
            return;
        }

        // Unlike an unusable name, a usable part of a wrong family is an error: both failing
        // branches fall through to the message below and set the flag that stops process().
        std::vector<DEV_FAMILY_ENUM> allowed;
        if (!DEV_FAMILY_MANAGER().get_tech_migration_families_of(m_family, &allowed))
            DEBUG_PRINTF("%s is from family not allowed for Tech migration", name.c_str());
        else if (std::ranges::count(allowed, DEV_PART_MANAGER().get_family_of(part)) == 0)
            DEBUG_PRINTF("The selected Tech migration device %s is from a wrong family", name.c_str());
        else
            return accept(name, part, m_technology_parts);
        EPKS_PKS_DEV_MIG_INVALID_TECHNOLOGY_MIG_DEVICE2.post(name);
        m_technology_rejected = true;
    }

    void init_twinpad_option() const
    {
        if (!pks_family_has(m_family, DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION))
            return;
        const HDB_BOOL_OPTION* option =
            HDB_BOOL_OPTION::get_bool_option(m_options, ACF_BASE_PIN_OUT_FILE_ON_TWINPAD_DEVICE);
        if (!option) {
            DEBUG_PRINTF(
                "Unable to get the option BASE_PIN_OUT_FILE_ON_TWINPAD_DEVICE, this option will be set to OFF");
            IPKS_PKS_DEV_MIG_SET_TWINPAD_OPTION.post();
        }
        // A missing option counts as off, whereas a family without the trait leaves the chip's
        // setting untouched.
        m_chip->set_dev_mig_base_pin_twinpad(option && option->get_value());
    }

    void check_for_uninstalled_targets()
    {
        DEV_PART_LIST uninstalled;
        DEV_PART_MANAGER().get_uninstalled_migration_path(m_base_part, &uninstalled);
        for (const DEV_PART_ENUM part : uninstalled) {
            const std::string name = dstr_get_user_string(part);
            DEBUG_PRINTF("Uninstalled device is %s", name.c_str());
            // The match is by text, between the part's user string and the name as the project
            // spells it. The loop goes on after a hit, so every uninstalled target is reported.
            if (m_targeted_names.contains(name)) {
                DEBUG_PRINTF("There are uninstalled devices in the targeted devices list");
                EPKS_PKS_DEV_MIG_UNINSTALL_DEVICES.post(name);
                m_all_installed = false;
            }
        }
    }

    // The migration list always names FPGAs, so it is checked against whichever of the two technologies is the FPGA.
    bool lists_are_valid() const
    {
        if (!m_technology_option)
            return check_migration_validity(m_base_part, m_all_parts);
        const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(m_base_part);
        const bool is_prototype = std::ranges::count(k_prototype_families, family) != 0;
        const bool has_prototype =
            std::ranges::count(k_structured_asic_families, family) != 0 && !m_technology_parts.empty();
        // With a structured-ASIC base and technology part T, the migration list is checked against
        // T and then T against the base. If the first check fails, the second is not run and posts
        // nothing.
        if (!is_prototype && !has_prototype)
            return true;
        return check_migration_validity(is_prototype ? m_base_part : m_technology_parts.front(), m_migration_parts) &&
               check_migration_validity(m_base_part, m_technology_parts);
    }

    void post_device_list() const
    {
        const MSG_PTR list = IPKS_PKS_DEV_MIG_DEVICE_LIST_MESSAGE_TOP();
        // Filters out parts that both lists named, as m_all_parts may hold them twice.
        std::set<DEV_PART_ENUM> listed;
        for (const DEV_PART_ENUM part : m_all_parts)
            if (listed.insert(part).second)
                list->add_msg(IPKS_PKS_DEV_MIG_DEVICE_LIST_MESSAGE_SUB(dstr_get_user_string(part)));
        list->post();
    }

    // False when too few pins are left for the design.
    bool narrow_current_device()
    {
        if (!DMGR_UTILITY::get_current_device())
            return true;
        // The base part must be among the parts for the shared pins to include its own limits. It
        // is added this late because the validity check and the posted list treat m_all_parts as
        // targets only.
        m_all_parts.push_back(m_base_part);
        // The current device is asked for again because it is dereferenced below. Failing to
        // narrow is not held against the design.
        if (!DMGR_UTILITY::migrate_device_to(m_all_parts) || !DMGR_UTILITY::get_current_device()) {
            DEBUG_PRINTF("Device doesn't have any migration information");
            return true;
        }
        DMGR_UTILITY::load_timing_info();
        // Must follow the narrowing, otherwise the pins of the full device would be counted.
        const int migratable = count_migratable_pins(*DMGR_UTILITY::get_current_device());
        DEBUG_PRINTF("Number of migratable IO: %d", migratable);
        IPKS_PKS_NUM_MIGRATABLE_IO.post(migratable);

        CUT_ATOM_COUNTER counter;
        if (m_chip->get_atom_netlist())
            counter.count_used_resources(m_chip->get_atom_netlist());
        const int needed = counter.get_count_of(DEV_ELEMENT_IO);
        DEBUG_PRINTF("Number of user-design chip IO: %d", needed);
        // Equality is enough: 120 pins serve 120 I/Os, but 121 I/Os are an error.
        if (migratable >= needed)
            return true;
        DEBUG_PRINTF("Invalid migration. Insufficient number of migratable IO.");
        EPKS_PKS_INSUFFICIENT_IO_DEV_MIG.post();
        return false;
    }

    CDB_CHIP_DB_ENTRY* m_chip;
    const HDB_CHIP* m_options;
    DEV_FAMILY_ENUM m_family;
    DEV_PART_ENUM m_base_part;
    // Null when the project does not set it; lists_are_valid() then checks all parts as one list.
    const HDB_STRING_OPTION* m_technology_option;

    NAME_SET m_targeted_names;
    DEV_PART_LIST m_all_parts; // in the order in which they were accepted
    DEV_PART_LIST m_migration_parts;
    DEV_PART_LIST m_technology_parts;
    bool m_technology_rejected = false;
    bool m_all_installed = true;
};

} // namespace

// Both pointers must be set; all state is gone when the call returns.
bool pks_process_device_migration(CDB_CHIP_DB_ENTRY* cdb_chip, HDB_CHIP* hdb_chip)
{
    INTERNAL_ASSERT(cdb_chip != NULL);
    INTERNAL_ASSERT(hdb_chip != NULL);
    return MIGRATION(cdb_chip, hdb_chip).process();
}
