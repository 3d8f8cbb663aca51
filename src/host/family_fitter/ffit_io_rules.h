#pragma once

#include "platform/ids/dev_io_rule.h"
#include "platform/ids/dev_voltage.h"

#include <map>
#include <string>
#include <vector>

class CDB_ATOM_NODE;
class DEV_PAD;
class DEV_PAD_INFO;
class FITCC_ENV;

// The device's I/O rules, checked at construction. A pin counts where it is placed, or else where it is locked.
class FFIT_IO_RULES {
public:
    explicit FFIT_IO_RULES(const FITCC_ENV& env);

    // One for each breach; true when there is none.
    bool post_errors() const;
    bool hold_with_every_pin_placed() const;
    // Of the banks that have pins.
    void set_bank_voltages() const;
    void write_log() const;

private:
    struct PIN {
        const CDB_ATOM_NODE* atom;
        const DEV_PAD* pad;
        std::map<DEV_IO_RULE_ENUM, std::string> breaches = {}; // of the rules that apply; empty where one holds
    };
    struct BANK {
        DEV_VOLTAGE_ENUM voltage;
        const CDB_ATOM_NODE* first_pin;
    };

    void check(PIN& pin);
    void check_location(PIN& pin);
    static DEV_IO_RULE_STATUS_ENUM status_of(const PIN& pin, DEV_IO_RULE_ENUM rule);

    const FITCC_ENV& m_env;
    const DEV_PAD_INFO& m_pads;
    std::vector<PIN> m_pins;
    int m_user_pads = 0;
    std::map<const DEV_PAD*, const CDB_ATOM_NODE*> m_pin_on_pad;
    std::map<int, BANK> m_banks;
};
