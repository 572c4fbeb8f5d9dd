// Presets: named, saved sets of every persistent setting with a
// description, one small settings file ("*.ODP", section "Preset") per
// preset in the preset folder of the driver and scanner.
#pragma once

#include <cstdint>

// Host messages: p2 the save flags, the name of the preset to delete, the
// path of a preset file to import.
constexpr uint16_t SDK_MSG_SAVE_PRESET = 0x670;
constexpr uint16_t SDK_MSG_DELETE_PRESET = 0x671;
constexpr uint16_t SDK_MSG_IMPORT_PRESET = 0x672;

// The parts that a save writes; 0 means all of them.
constexpr long SDK_PRESET_VALUES = 0x1;
constexpr long SDK_PRESET_DRIVER = 0x2;
constexpr long SDK_PRESET_DESCRIPTION = 0x4;
constexpr long SDK_PRESET_ALL = SDK_PRESET_VALUES | SDK_PRESET_DRIVER | SDK_PRESET_DESCRIPTION;

constexpr long SDK_ERR_FILE_WRITE = -4512;         // the preset file cannot be opened for appending
constexpr long SDK_ERR_PRESET_NO_NAME = -4680;     // the preset name is empty
constexpr long SDK_ERR_PRESET_NO_PATH = -4681;     // no preset path could be built
constexpr long SDK_ERR_PRESET_IMPORT = -4683;      // an import without a file name, or a failed copy

constexpr const char* SDK_PRESET_SECTION = "Preset";
constexpr const char* SDK_PRESET_EXTENSION = ".ODP";
// The preset that always heads the list: the driver's defaults.
constexpr const char* SDK_DEFAULT_PRESET = "[Default]";

// The profile settings the presets work with, found by name.
constexpr const char* SDK_PROFILE_NAME_SELECT = "ProfileNameSelect";
constexpr const char* SDK_PROFILE_NEW_NAME = "ProfileNewName";
constexpr const char* SDK_PROFILE_NEW_DESCRIPTION = "ProfileNewDescription";
constexpr const char* SDK_PROFILE_NAME_SELECT_UPDATE = "ProfileNameSelectUpdate";
constexpr const char* SDK_PROFILE_DIALOG_UPDATE = "ProfileDialogUpdate";
constexpr const char* SDK_PROFILE_SETUP_NAME = "ProfileSetupName";

// Deletes every file directly inside a folder; refuses (does nothing for)
// an empty path, one that starts or ends with "\", and one shorter than 11
// characters.
void DeleteFolderFiles(const char* folder);
