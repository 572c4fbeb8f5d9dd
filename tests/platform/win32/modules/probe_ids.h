// Ids of the probe module's resources, shared by its script and the tests.
#pragma once

#define IDD_PROBE 100
#define IDC_PROBE_BASE 1000
#define IDC_PROBE_EDIT (IDC_PROBE_BASE + 1)
#define IDC_PROBE_COMBO (IDC_PROBE_BASE + 2)
#define IDC_PROBE_CHECK (IDC_PROBE_BASE + 3)
#define IDC_PROBE_ICON (IDC_PROBE_BASE + 4)

#define IDS_FIRST 1
#define IDS_END_OF_BLOCK 15
#define IDS_NEXT_BLOCK 16
#define IDS_ACCENTED 300
#define IDS_SCANNER_ERROR 4700
