#pragma once

#include "platform/base/message.h"

#include <cstddef>
#include <list>
#include <vector>

class CDB_ATOM_NODE;
class CMP_FACADE;
class CUT_MSGR;
class FITCC_ENV;

// A queue of messages with the locations of the atoms that they speak of. Whoever made the collector decides whether
// they are posted, folded under one message, handed on or dropped. What is still
// queued when it goes is dropped.
class FITCC_MSGR {
public:
    // An atom's location of this kind comes first; the other kinds that apply to it follow.
    enum LOCATE_TO : int { LOCATE_TO_ASE, LOCATE_TO_INAME, LOCATE_TO_FLP, LOCATE_TO_FLED, LOCATE_TO_PPL };

    // Without a facade the collector works, but must not be given atoms.
    explicit FITCC_MSGR(const FITCC_ENV* env);
    explicit FITCC_MSGR(CMP_FACADE* cmp) : m_cmp(cmp) {}
    virtual ~FITCC_MSGR() = default;
    FITCC_MSGR(const FITCC_MSGR&) = delete;
    FITCC_MSGR& operator=(const FITCC_MSGR&) = delete;

    // Never 0, and no other collector's, even after this one has gone.
    std::uint64_t get_serial_number() const { return m_serial_number; }
    bool is_empty() const { return m_msg_list.empty(); }
    std::size_t get_msg_count() const { return m_msg_list.size(); }

    // Null atoms are skipped. Without a kind, pins go to the pin editor first and other atoms to their name.
    void add_msg(MSG_PTR msg, const std::vector<const CDB_ATOM_NODE*>& atoms, LOCATE_TO kind);
    void add_msg(MSG_PTR msg, const std::vector<const CDB_ATOM_NODE*>& atoms);
    void add_msg(MSG_PTR msg, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2, LOCATE_TO kind);
    void add_msg(MSG_PTR msg, const CDB_ATOM_NODE* atom1 = nullptr, const CDB_ATOM_NODE* atom2 = nullptr);
    // These leave the message with its owner.
    void add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom, LOCATE_TO kind) const;
    void add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) const;

    void post();
    void clear() { m_msg_list.clear(); }
    // The queued messages become sub-messages of the main one, which only combine_msgs queues in their place.
    void move_msgs(MSG_POST* main_msg);
    void combine_msgs(MSG_PTR main_msg, const CDB_ATOM_NODE* atom1 = nullptr, const CDB_ATOM_NODE* atom2 = nullptr);
    void take_all_messages(std::list<MSG_PTR>* receiver);
    // Moves the other collector's messages to the end of this one.
    void splice(FITCC_MSGR* msgr);
    void splice(CUT_MSGR* msgr);
    void copy_to(FITCC_MSGR* msgr) const;

private:
    static LOCATE_TO default_location_for_atom_type(const CDB_ATOM_NODE* atom);
    MSG_POST* enqueue(MSG_PTR msg);
    void add_specific_location_type_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom, LOCATE_TO kind) const;
    static void add_generic_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom);

    static inline std::uint64_t s_last_serial_number = 0;

    std::uint64_t m_serial_number = ++s_last_serial_number;
    CMP_FACADE* m_cmp;
    std::list<MSG_PTR> m_msg_list;
};
