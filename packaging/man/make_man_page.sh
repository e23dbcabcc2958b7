#!/bin/sh
# Builds one program's manual page in Portuguese. help2man reads the program's own --help and
# --version, which are Portuguese; the .h2m file adds the synopsis and the sections --help has
# no room for. help2man only knows an English "Usage:", so the help's "Uso:" lines would stay in
# the description: they are dropped there, the synopsis says the same. The headings and the
# date that help2man writes in English are renamed after it, and the summary goes in after it
# too (help2man would take its UTF-8 for Latin-1). help2man's own translations would
# need a pt_BR locale generated on the build machine; this needs none.
# Usage: make_man_page.sh HELP2MAN PROGRAM SUMMARY INCLUDE OUTPUT
set -eu
help2man=$1 program=$2 summary=$3 include=$4 output=$5
"$help2man" --no-info --locale=C.UTF-8 --section=1 --name=@SUMMARY@ \
    --include="$include" --output="$output.tmp" "$program"
sed -e '/^Uso: /,/^\.PP$/d' \
    -e "s|@SUMMARY@|$summary|" \
    -e 's/^\.SH NAME$/.SH NOME/' \
    -e 's/^\.SH SYNOPSIS$/.SH SINOPSE/' \
    -e 's/^\.SH DESCRIPTION$/.SH DESCRIÇÃO/' \
    -e 's/^\.SH "SEE ALSO"$/.SH "VEJA TAMBÉM"/' \
    -e '/^\.TH /{
s/"January /"janeiro de /;s/"February /"fevereiro de /;s/"March /"março de /
s/"April /"abril de /;s/"May /"maio de /;s/"June /"junho de /
s/"July /"julho de /;s/"August /"agosto de /;s/"September /"setembro de /
s/"October /"outubro de /;s/"November /"novembro de /;s/"December /"dezembro de /
s/"User Commands"/"Comandos do usuário"/
}' "$output.tmp" >"$output"
rm -f "$output.tmp"
