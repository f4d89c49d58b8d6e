#!/bin/sh
# Keeps the message templates and the translations in step with the code.
#
#   catalogues.sh update-templates SRCDIR        rewrite po/*.pot from the code
#   catalogues.sh merge SRCDIR                   merge the templates into po/*/*.po
#   catalogues.sh check-templates SRCDIR WORKDIR fail when code and templates differ
#   catalogues.sh check-translations SRCDIR      fail on an incomplete or stale .po
#
# Two domains: "vardune" holds the evaluator's messages (src/, through _()),
# "oxbase" the texts and quotation marks of the shared modules (lib/).
set -eu

domains="vardune oxbase"

version() {
  "$srcdir/scripts/version"
}

# The years of the copyright, as the licence gives them.
copyright_years() {
  sed -n 's/^Copyright (c) \([0-9, -]*[0-9]\) .*/\1/p' "$srcdir/LICENSE"
}

# extract DOMAIN OUTPUT: the template of DOMAIN as the code has it now.
# Locations name only the file, so that moving a line changes nothing. The
# header names the package, its version and where to report a message; the
# templates are UTF-8 whether or not the code has a byte outside ASCII.
extract() {
  case $1 in
  vardune)
    dir=src keywords="--keyword=_ --keyword=message_text:2"
    title="Messages of cond, the evaluator of vardune (domain vardune)."
    ;;
  oxbase)
    dir=lib keywords="--keyword=message_text:2 --keyword=pick_quote_mark:1"
    title="Texts and quotation marks of the shared modules of vardune (domain oxbase)."
    ;;
  esac
  # shellcheck disable=SC2046
  (cd "$srcdir" && xgettext --language=C++ --from-code=UTF-8 \
    --add-comments=TRANSLATORS: --add-location=file \
    --package-name=vardune --package-version="$(version)" \
    --msgid-bugs-address=maintainers@vardune.example \
    --copyright-holder="the vardune developers" \
    --default-domain="$1" $keywords \
    --output=- $(find "$dir" -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)) \
    >"$2.extracted" || {
    rm -f "$2.extracted"
    echo "catalogues.sh: xgettext cannot extract the messages of $1" >&2
    exit 1
  }
  # Not a pipe: through one, a failing xgettext would leave a template
  # that holds only what it wrote before it failed.
  sed -e "1s/^# SOME DESCRIPTIVE TITLE\.\$/# $title/" \
    -e "2s/^# Copyright (C) YEAR /# Copyright (C) $(copyright_years) /" \
    -e '/^# FIRST AUTHOR <EMAIL@ADDRESS>, YEAR\.$/d' \
    -e '/^"Content-Type:/s/charset=CHARSET/charset=UTF-8/' "$2.extracted" >"$2"
  rm -f "$2.extracted"
}

# names_version FILE: the header of a template or translation names this
# version.
names_version() {
  grep -Fqx "\"Project-Id-Version: vardune $(version)\\n\"" "$1"
}

# The entries without the header, whose dates change on every run.
entries() {
  sed '1,/^$/d' "$1"
}

languages() {
  sed 's/#.*//' "$srcdir/po/LINGUAS"
}

[ $# -ge 2 ] || { sed -n '3,7s/^# *//p' "$0" >&2; exit 2; }
command=$1
srcdir=$2

case $command in
update-templates)
  for domain in $domains; do
    template=$srcdir/po/$domain.pot
    extract "$domain" "$template.new"
    entries "$template.new" >"$template.new.entries"
    if [ -f "$template" ] && names_version "$template" &&
      entries "$template" | cmp -s - "$template.new.entries"; then
      rm -f "$template.new"
    else
      mv "$template.new" "$template"
      echo "updated $template"
    fi
    rm -f "$template.new.entries"
  done
  ;;
merge)
  for language in $(languages); do
    for domain in $domains; do
      po=$srcdir/po/$language/$domain.po
      msgmerge --quiet --update --backup=none "$po" "$srcdir/po/$domain.pot"
      # Merged, it is a translation of this version; msgmerge keeps the
      # version that the file named.
      sed "s/^\"Project-Id-Version: .*\"\$/\"Project-Id-Version: vardune $(version)\\\\n\"/" \
        "$po" >"$po.new"
      if cmp -s "$po" "$po.new"; then rm "$po.new"; else mv "$po.new" "$po"; fi
    done
  done
  ;;
check-templates)
  workdir=$3
  mkdir -p "$workdir"
  status=0
  for domain in $domains; do
    template=$srcdir/po/$domain.pot
    fresh=$workdir/$domain.pot
    extract "$domain" "$fresh"
    # The header names this version.
    names_version "$template" || {
      echo "po/$domain.pot does not name vardune $(version)."
      status=1
    }
    # Any message added or removed, or its comments, flags or files
    # changed.
    entries "$fresh" >"$workdir/$domain.fresh.entries"
    entries "$template" >"$workdir/$domain.template.entries"
    if ! diff -u "$workdir/$domain.template.entries" "$workdir/$domain.fresh.entries" \
      >"$workdir/$domain.diff"; then
      echo "po/$domain.pot is out of date:"
      cat "$workdir/$domain.diff"
      status=1
    fi
  done
  [ $status = 0 ] || echo "Run 'make pot' (and 'make po-merge' for the translations)."
  exit $status
  ;;
check-translations)
  status=0
  for language in $(languages); do
    for domain in $domains; do
      po=$srcdir/po/$language/$domain.po
      template=$srcdir/po/$domain.pot
      # Every message of the template translated, none fuzzy...
      msgcmp "$po" "$template" || status=1
      # ...and none that the template no longer has...
      msgcmp --use-untranslated --use-fuzzy "$template" "$po" || status=1
      # ...for this version.
      names_version "$po" || {
        echo "po/$language/$domain.po does not name vardune $(version)."
        status=1
      }
    done
  done
  exit $status
  ;;
*)
  sed -n '3,7s/^# *//p' "$0" >&2
  exit 2
  ;;
esac
