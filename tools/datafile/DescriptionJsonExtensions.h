// The "extensions" section of a JSON game description: an array of packages
// {"name", "secondName", "thirdName", "files"}, each file {"fileName",
// "initFunction", "finalFunction", "kind", "functions"}, each function
// {"name", "id", "callType", "returnType", "externalName", "argTypes"}
// (argument and return types: 0 real, 1 string; the return type is 0 and
// the external name the function's name unless given). Only "name" of a package
// and "name" and "id" of a function (and "fileName" of a file) are required;
// unknown keys are errors.
#pragma once

// Registers the section with the description reader.
void DescriptionJsonExtensions_Register();
