// Message lookup in the program's own domain, bound by main.
#pragma once

#include "catalogue_binding.h"

#define _(msgid) message_text(nullptr, msgid)
