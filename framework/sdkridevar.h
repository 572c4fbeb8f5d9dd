// The driver's settings file "ridevar.ini". Three copies are consulted in a
// fixed order: the user's own, the one for every user of the computer, and
// the legacy one in the Windows folder. Reads fall through that cascade;
// writes go to the user's copy only. A missing file or key is never an
// error: every read names its own default.
#pragma once

#include <string>

// The full Windows path of the user's and of the machine's copy. The folder
// "OVRA Drivers" is made when it is missing; when the shell cannot name the
// application-data folder, the folder "korvane" in the Windows folder takes
// its place.
std::string GetUserRidevarPath();
std::string GetMachineRidevarPath();

// The legacy copy: a bare name, which the profile calls look up in the
// Windows folder.
constexpr const char* SDK_RIDEVAR_LEGACY = "ridevar.ini";

// The value of the first copy that holds the key, or the default; at most
// size - 1 characters and a zero byte reach `out`. Answers the number of
// characters copied.
long RidevarGetString(const char* section, const char* key, const char* defaultText, char* out, long size);
// The number of the first copy that holds the key, or the default.
long RidevarGetInt(const char* section, const char* key, long defaultValue);
// The entries ("key=value", each ended by a zero byte, a second zero byte
// after the last) of the first copy whose section has any; answers the
// number of characters copied.
long RidevarGetSection(const char* section, char* out, long size);
// Writes into the user's copy only.
void RidevarWriteString(const char* section, const char* key, const char* value);

// Makes one folder; one that exists already is no error, and one that cannot
// be made is left to the profile calls, which then answer their defaults.
void CreateSettingsDirectory(const char* path);
