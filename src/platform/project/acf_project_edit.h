// The open project's settings, as the partition and region stores change them. The settings file stays the one truth:
// a modification starts from the file as it is, which a person may have edited by hand, and ends by writing it.
#pragma once

#include "platform/project/acf_settings.h"

#include <string>

class ACF_PROJECT_EDIT {
public:
    /// The settings of the open project's revision; null without a project.
    static ACF_SETTINGS* get_settings();
    /// Takes the settings from the file again if it was changed by hand, and answers the file's text in `text_before`.
    /// False without a project, when the file cannot be written, or when it no longer reads, which the user is told.
    static bool begin(std::string* text_before);
    /// Writes the settings file if the settings changed. False when it cannot be written, which the user is told.
    static bool commit();
    /// Takes the settings of the text. With `write`, the file gets exactly these bytes. False when the text does not
    /// read, or the file cannot be written, which the user is told.
    static bool restore(const std::string& text, bool write);
};
