#pragma once

// The built-in resource bundle (":/resource/...": the style sheet and the
// images) is compiled into the static core library, where nothing refers to
// it on its own: the program and every test that reads the bundle call this
// once, after the application object exists, before the first use.
void initCorvaneResources();
