#pragma once

// The program folder holds patient data, password hashes and whole HL7
// messages (databases, settings, scatter-data files, traffic logs, exports,
// the receive spool): none of it is for other local users.

// Makes every file the process creates from now on readable and writable by
// its own user only (0600, folders 0700), then takes the group and other
// rights from what the program already wrote into the program folder: the
// databases and their upgrade backups, the instance lock, and the config,
// data, log, export and spool folders with what they hold. A folder's
// contents are walked only while the folder itself is still open to others,
// so the walk happens once. Shipped files (scripts, templates, translation)
// are left as installed. Call at start-up, before any file is created.
void protectProgramFiles();
