// Ids of the test dialogs' templates and controls.
#pragma once

// Numbers that join the dialog templates to the tests, which find a template or a control by them.
// Both sides have to use the same values, and ids within one dialog must differ.
#define IDD_COUNTERS 100
#define IDD_MISSING_CLASS 101
#define IDD_CUSTOM_CONTROL 102
#define IDD_CHILD_PAGE 103
#define IDD_CENTERED 104

#define IDC_LIST 1131
#define IDC_WARNICON 1132
#define IDC_MODULEICON 1133
#define IDC_WARN 1042
#define IDC_NAME 1043
#define IDC_CUSTOM 1044
#define IDC_TEXT 1045

#define IDD_LISTS 105
#define IDC_PLAIN_LIST 1150
#define IDC_SORTED_LIST 1151
#define IDC_MULTI_LIST 1152
#define IDC_DROPLIST 1153
#define IDC_DROPDOWN 1154

#define IDD_BARS 106
#define IDC_HBAR 1160
#define IDC_VBAR 1161
#define IDC_TRACKBAR 1162
