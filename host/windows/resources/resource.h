#pragma once

// The program icon; the window class uses it.
#define IDI_APP_ICON 101
