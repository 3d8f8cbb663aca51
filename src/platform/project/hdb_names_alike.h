// Files of name trees that a check found to hold the same names but for the names' flag words, as the tree of a fit
// and that of the synthesis that it was fitted from do where the fit made no name. What a check found of two files
// holds while both are the files that it read: a file put in the place of either has another identity.
#pragma once

#include "platform/base/file_system.h"

/// Notes that the two files, as they are, hold the same names but for their flags.
void hdb_note_names_alike_but_flags(const FIO_FILE_IDENTITY& one, const FIO_FILE_IDENTITY& other);
/// Whether a check noted that of the two files, in either order.
bool hdb_are_names_alike_but_flags(const FIO_FILE_IDENTITY& one, const FIO_FILE_IDENTITY& other);
