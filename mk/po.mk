# The message templates and translations (po/). `make pot` rewrites the
# templates from the code when their messages have changed; `make po-merge`
# then brings the new messages into every translation, untranslated.

.PHONY: pot po-merge

pot:
	po/catalogues.sh update-templates .

po-merge: pot
	po/catalogues.sh merge .
