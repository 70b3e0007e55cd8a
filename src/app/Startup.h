#pragma once

// The program: main calls runCorvane and returns its result. -1 when another
// instance is running (nothing is shown), 1 when the program folder cannot
// be written (said in a box), 0 when the login is left with "Exit",
// otherwise the exit code of the event loop once the user quits.
//
// When the environment variable CORVANE_PROGRAM_DIR is set and not empty, the
// program folder (settings, databases, scripts, logs, the instance lock) is
// that folder instead of the executable's. What the program writes there is
// for its own user only (protectProgramFiles).
int runCorvane(int argc, char **argv);

// Start-up before the instance lock: true when the program folder can be
// written. Otherwise the standard warning box says so and names the folder,
// and false is returned: runCorvane then ends with 1, because a station that
// can store nothing, not even its instance lock, is of no use.
bool programDirWritable();

// Start-up after the application object exists and the instance lock is
// held: the log message pattern, the translation, the style sheet, both
// databases (a failure is shown and start-up goes on), the initial
// administrator, the settings, the login, the LIS reconnect timer and the
// main window until the user quits; then the receive spool's files of
// results that were stored are removed (ReceiveSpool::close). Tests run it
// on their own application object. Returns as runCorvane.
int runCorvaneStartup();

// Start-up, once the base database is open and the settings are loaded, and
// before the link connects: removes the scatter-data files that no stored
// result names and stores the results the receive spool still holds
// (acknowledged, not stored when the program ended). The results that cannot
// be stored now stay queued for the main window's intake.
void restoreReceivedResults();
