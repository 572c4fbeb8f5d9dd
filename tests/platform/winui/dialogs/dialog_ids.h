// Ids of the test dialogs' templates and controls.
#pragma once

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

#define IDD_PAGE_GENERAL 110
#define IDD_PAGE_PAPER 111
#define IDD_PAGE_ADVANCED 112
#define IDC_PAGE_EDIT 1046
