// Message lookup in the program's own domain, bound by main.
#pragma once

#include <libintl.h>
#include <locale.h>

#define _(msgid) dcgettext(nullptr, msgid, LC_MESSAGES)
