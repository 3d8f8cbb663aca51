// What the design's loading of user assignments passes between its steps.
#pragma once

#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "platform/placement/fmain_location_constraint.h"

// What one kind of assignment, locations or region membership, asks of one atom.
struct FITCC_USER_CONSTRAINT {
    static constexpr int NO_METRIC = -1;

    explicit FITCC_USER_CONSTRAINT(const FITCC_ENV* env) : msgr(env) {}

    bool is_assigned() const { return metric != NO_METRIC; }
    void start_over()
    {
        constraint.clear();
        is_valid = true;
        msgr.clear();
    }
    void post_messages()
    {
        msgr.post();
        msgr.clear();
    }

    FMAIN_LOCATION_CONSTRAINT constraint;
    int metric = NO_METRIC; // how specific the assignment is
    bool is_valid = true;
    FITCC_MSGR msgr; // posted only if this kind wins
};

// A register of the core, or a logic cell that holds one.
bool fitcc_is_core_register(const CDB_ATOM_NODE* atom);
