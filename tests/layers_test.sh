#!/usr/bin/env bash
# layers.sh over a small tree: it names every include that reaches up or across,
# by file and line, and passes the ones that keep to their layer.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 2
mkdir -p platform framework records reports/frame reports/hours reports/personnel menu tools/kit tests
touch platform/platform.h framework/console.h records/files.h reports/frame/page.h \
  reports/programs.h reports/personnel/personnel.h reports/hours/hours.h tools/kit/kit.h
printf '#include "framework/console.h"\n' >platform/keys.cpp
printf '#include "platform/platform.h"\n#include "../records/files.h"\n' >framework/forms.cpp
printf '#include <string>\n#include "records/files.h"\n  #  include "reports/hours/hours.h"\n' >records/person.cpp
printf '#include "records/files.h"\n#include "reports/hours/hours.h"\n' >reports/frame/page.cpp
cat >reports/hours/rpt15.cpp <<'SRC'
#include "hours.h"
#include "reports/frame/page.h"
#include "reports/programs.h"
#include "reports/personnel/personnel.h"
#include "tools/kit/kit.h"
#include "records/files.h"
SRC
printf '#include "reports/programs.h"\n#include "reports/frame/page.h"\n#include "menu/x.h"\n' >menu/hrmenu.cpp
printf '#include "reports/hours/hours.h"\n#include "records/files.h"\n' >tools/kit/kit.cpp
printf '#include "tools/kit/kit.h"\n#include "reports/hours/hours.h"\n' >tests/any_test.cpp

expected='framework/forms.cpp:2: #include "../records/files.h" reaches up from framework to records
platform/keys.cpp:1: #include "framework/console.h" reaches up from platform to framework
records/person.cpp:3: #include "reports/hours/hours.h" reaches up from records to reports/hours
reports/frame/page.cpp:2: #include "reports/hours/hours.h" reaches up from frame to reports/hours
reports/hours/rpt15.cpp:4: #include "reports/personnel/personnel.h" reaches across from reports/hours to reports/personnel
reports/hours/rpt15.cpp:5: #include "tools/kit/kit.h" reaches up from reports/hours to tools
layers: includes that break the order above'
got=$(bash "$here/layers.sh" "$tree")
status=$?
if [ "$got" != "$expected" ] || [ "$status" -ne 1 ]; then
  echo "layers.sh said (status $status):"
  echo "$got"
  echo "expected (status 1):"
  echo "$expected"
  exit 1
fi
echo "layers_test: passed"
