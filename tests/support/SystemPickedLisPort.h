#pragma once

// Writes "LISSetting/HostPort" = 0 into the settings file of the current
// program folder, so that the hub's LIS server listens on a port of the
// system's choosing and tests never collide on a fixed one. Call it before
// the hub is created; true when the value was written.
bool useSystemPickedLisPort();
