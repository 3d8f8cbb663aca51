// Signal activity and clock domains, estimated from the netlist alone: inputs and registers get a default activity,
// which is carried through the logic. No activity files are read.
#pragma once

#include <memory>
#include <unordered_map>

class CDB_ATOM_NETLIST;
class CDB_ATOM_OTERM;
class CMP_FACADE;
class RDB_OBJECT;

struct PUTIL_OUTPUT_SIGNAL_DATA {
    float toggle_rate;        // transitions in one clock cycle
    float static_probability; // the share of the time that the signal is high
};

class PUTIL_SA_DATA {
public:
    // Null for an output that the netlist did not have.
    const PUTIL_OUTPUT_SIGNAL_DATA* get_output_signal_data(const CDB_ATOM_OTERM* oterm) const;
    void set_output_signal_data(const CDB_ATOM_OTERM* oterm, PUTIL_OUTPUT_SIGNAL_DATA data) { m_signals[oterm] = data; }

private:
    std::unordered_map<const CDB_ATOM_OTERM*, PUTIL_OUTPUT_SIGNAL_DATA> m_signals;
};

class PAN_UTILITY {
public:
    static constexpr int NO_CLOCK_DOMAIN = -1;

    static PAN_UTILITY* get_instance();
    static void destroy_instance();
    ~PAN_UTILITY();

    // Takes the compile's netlist and finds its clock domains.
    void initialize_for_pdc(CMP_FACADE* facade);
    void load_sa_data();
    // Both of the above.
    void initialize_clock_domain_calculator_for_pdc(CMP_FACADE* facade);
    // Hands over what was loaded last.
    std::unique_ptr<PUTIL_SA_DATA> get_sa_data() { return std::move(m_sa_data); }

    // The domain of the clock that the signal is, or of the first register that it comes from.
    int get_clock_domain_id_for_oterm(const CDB_ATOM_OTERM* oterm) const;
    // In megahertz; 0 for a signal in no domain.
    float get_clock_fmax_requirement(const CDB_ATOM_OTERM* oterm) const;

    // The panel lists the activity files that were read, so here there never is one.
    void create_and_store_files_read_panel();
    std::unique_ptr<RDB_OBJECT> get_files_read_panel();

private:
    PAN_UTILITY();

    const CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::unordered_map<const CDB_ATOM_OTERM*, int> m_domain_of;
    std::unordered_map<const CDB_ATOM_OTERM*, int> m_domain_of_clock;
    std::unique_ptr<PUTIL_SA_DATA> m_sa_data;
    std::unique_ptr<RDB_OBJECT> m_files_read_panel;
};
