// Message lookup in the program's own domain, the default one.
#pragma once

#include "message_lookup.h"

// A format of the program's own, translated: unlike a plain catalogue
// lookup, the translation is used only when its conversions are those of
// msgid (message_format), and msgid otherwise. A text that is printed as
// the value of a "%s" is no format: look it up with message_text instead.
#define _(msgid) message_format(msgid)
