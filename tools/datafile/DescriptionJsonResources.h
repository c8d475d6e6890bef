// The resource sections of a JSON game description: "scripts", "sprites",
// "backgrounds", "paths", "fonts", "timeLines", "objects" and "rooms". Each
// is an array with one entry per list slot (null, or "absent": true, leaves
// the slot empty); the entries carry the fields of the builder's descriptions
// (WriteResources.h, WriteObjects.h) under the same names.
//
// References to other resources and to code are names ("parent": "o_wall",
// "code": "MoveCode"), a raw index as a number, or null for none.
// Shape points and kerning pairs are two-element arrays; collision masks are
// arrays of byte arrays.
#pragma once

// Registers the sections with the description reader.
void DescriptionJsonResources_Register();
// Takes them away again (for programs that read descriptions both ways).
void DescriptionJsonResources_Unregister();
