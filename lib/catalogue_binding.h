// Binding message domains to their catalogue directories, and looking
// messages up in them.
#pragma once

// Records that domain's catalogues are in dir. The domain is bound when the
// first message is looked up, so that a run that prints nothing reads no
// catalogue: bound to dir, unless one of the catalogue files that the C
// library could load for the LC_MESSAGES locale and LANGUAGE is damaged;
// then to a directory without catalogues, so that the domain's messages
// stay untranslated instead of crashing or hanging the lookup. Call it
// after setlocale.
void bind_message_domain(const char *domain, const char *dir);

// dcgettext(domain, msgid, LC_MESSAGES), after binding the recorded
// domains. Every message of the program is looked up through this.
const char *message_text(const char *domain, const char *msgid);
