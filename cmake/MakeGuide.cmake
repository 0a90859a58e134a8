# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the guide's Markdown into one HTML page: cmake -DCMARK=... -DSOURCE=guide.md
# -DOUTPUT=guide.html -DVERSION=x.y.z -P MakeGuide.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMARK} --unsafe --extension table ${SOURCE} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmark-gfm failed on ${SOURCE}")
endif()
string(REPLACE "@VERSION@" "${VERSION}" body "${body}")
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Varidex ${VERSION} User Guide</title>
<style>
body { font-family: sans-serif; max-width: 52em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
pre, code { font-family: monospace; }
pre { background: #f4f6fa; padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }
img { max-width: 100%; border: 1px solid #ccc; }
</style>
</head>
<body>
${body}</body>
</html>
")
