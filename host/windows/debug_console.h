#pragma once

// Gives the process a console of its own and points the standard streams (and the engine's)
// at it. Does nothing when no console can be created, for example when it has one already.
void OpenDebugConsole();
