// Message lookup in the program's own domain, the default one.
#pragma once

#include "message_lookup.h"

#define _(msgid) message_format(msgid)
