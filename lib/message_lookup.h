// Message lookup in the catalogues, with the locale set up first.
#pragma once

// dcgettext(domain, msgid, LC_MESSAGES); domain null is the default one.
// For texts that are printed through "%s", never used as formats. A
// translation with more question marks than msgid, which is what the C
// library makes of one that the locale's encoding cannot hold, gives msgid.
const char *message_text(const char *domain, const char *msgid);

// The default domain's translation of the format msgid, if its conversions
// are exactly those of msgid, in the same order; msgid otherwise. A
// catalogue is trusted as the C library trusts it, but a translation with
// other conversions than its message id would read arguments that the
// caller never passed, or write through them.
const char *message_format(const char *msgid);
