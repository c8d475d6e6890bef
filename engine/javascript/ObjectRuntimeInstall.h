// Connects the object runtime to the engine layers below it: the collector,
// JSON export, default values, the function-object test and the instance
// variable accessors.
#pragma once

void JS_InstallObjectRuntime();
