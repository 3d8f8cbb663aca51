/*
 * Brackets a change to the open project's settings: begin brings memory and file together, the
 * caller edits what get_settings returns, and commit writes it. The text that begin hands out can
 * be given to restore to undo the change. No state is kept here; each call looks up the active
 * revision of the current project again.
 */
#include "platform/project/acf_project_edit.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/project/pjc_project.h"

#include <unistd.h>

#include <filesystem>

namespace {

PJC_REVISION* current_revision()
{
    // The shared pointer ends with this function, so the plain pointer returned does not keep the
    // project alive.
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    return project ? project->get_active_revision() : nullptr;
}

/// A file that does not exist yet can be written when its directory can.
bool can_write(const std::string& path)
{
    if (FIO_FILE_SYSTEM::exists(path))
        return ::access(path.c_str(), W_OK) == 0;
    // A bare file name has an empty parent path, which stands for the working directory.
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    return ::access(directory.empty() ? "." : directory.c_str(), W_OK) == 0;
}

bool take_text(PJC_REVISION& revision, const std::string& text)
{
    std::string error;
    // The whole text is parsed before anything is replaced, so a text with an error leaves the
    // settings as they were.
    std::optional<ACF_SETTINGS> settings = ACF_SETTINGS::parse(text, revision.get_settings_path(), &error);
    if (!settings) {
        msg_post_error(error);
        return false;
    }
    revision.get_settings() = std::move(*settings);
    return true;
}

} // namespace

ACF_SETTINGS* ACF_PROJECT_EDIT::get_settings()
{
    PJC_REVISION* revision = current_revision();
    return revision ? &revision->get_settings() : nullptr;
}

bool ACF_PROJECT_EDIT::begin(std::string* text_before)
{
    PJC_REVISION* revision = current_revision();
    if (!revision || !can_write(revision->get_settings_path()))
        return false;
    const std::string& path = revision->get_settings_path();
    // A missing or unreadable file gives no text, and the settings in memory stand in for it.
    const std::optional<std::string> on_disk = FIO_FILE_SYSTEM::exists(path) ? fio_read_file(path) : std::nullopt;
    *text_before = on_disk.value_or(revision->get_settings().to_text());
    // Unsaved changes in memory take precedence: the file is read again only when memory has none
    // and the texts differ.
    if (on_disk && *on_disk != revision->get_settings().to_text() && !revision->get_settings().is_modified())
        return take_text(*revision, *on_disk);
    return true;
}

bool ACF_PROJECT_EDIT::commit()
{
    PJC_REVISION* revision = current_revision();
    std::string error;
    if (revision && revision->write_settings(&error))
        return true;
    msg_post_error(revision ? error : "No project is open");
    return false;
}

bool ACF_PROJECT_EDIT::restore(const std::string& text, bool write)
{
    PJC_REVISION* revision = current_revision();
    if (!revision || !take_text(*revision, text))
        return false;
    std::string error;
    // Writes the given text and not to_text(), which would add a final line break that the text
    // may lack. The settings in memory have been replaced by now, even if writing fails.
    if (!write || fio_write_file(revision->get_settings_path(), text, &error))
        return true;
    msg_post_error(error);
    return false;
}
