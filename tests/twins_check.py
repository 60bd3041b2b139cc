"""The CSV and JSON twins of a table of trainrec serve read back as programs read them.

Checks that the JSON is an array of objects whose keys are the CSV's header, in
its order, with the same rows in the same order: a JSON number where the CSV
has that number, null where it has nothing, a text as the CSV has it (which
leads a text that begins with =, +, - or @ by '). With a key and an order, the
rows are in that order by that key: texts in any case, numbers by value, dates
as their ISO texts, empty values last either way. Prints the count of rows,
each column's kinds of values (number, text, date, null), and the values of the
identity key in order. KEY may be GROUP,KEY: the rows go group by group, the
groups in ascending order, and within each by KEY. Exit status 1 and the
reason when a check fails.

usage: twins_check.py FILE.csv FILE.json IDENTITY [KEY asc|desc]
"""
import csv
import json
import re
import sys

ISO_DATE = re.compile(r"\d{4}-\d\d-\d\d")


def fail(why):
    print(why)
    sys.exit(1)


def kind(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, (int, float)):
        return "number"
    if isinstance(value, str):
        return "date" if ISO_DATE.fullmatch(value) else "text"
    return "other"


def same(csv_text, value):
    if value is None:
        return csv_text == ""
    if kind(value) == "number":
        return csv_text != "" and float(csv_text) == float(value)
    if isinstance(value, str):
        return csv_text == value or (value[:1] in "=+-@" and value and csv_text == "'" + value)
    return False


def in_order(values, descending):
    def key(v):
        return v.lower() if isinstance(v, str) else v

    present = [v for v in values if v not in (None, "")]
    if values[: len(present)] != present:
        return False  # an empty value before a value
    keys = [key(v) for v in present]
    return keys == sorted(keys, reverse=descending)


def main(csv_path, json_path, identity, sort_key=None, order=None):
    with open(csv_path, newline="", encoding="utf-8") as f:
        raw = f.read()
    if raw and not raw.endswith("\r\n"):
        fail("the CSV does not end in CR LF")
    rows = list(csv.reader(raw.splitlines()))
    header, body = rows[0], rows[1:]
    with open(json_path, encoding="utf-8") as f:
        objects = json.loads(f.read(), parse_constant=lambda c: fail(f"{c} is no JSON"))
    if not isinstance(objects, list):
        fail("the JSON is not an array")
    if len(objects) != len(body):
        fail(f"{len(body)} CSV rows, {len(objects)} JSON objects")
    kinds = {key: set() for key in header}
    for number, (line, obj) in enumerate(zip(body, objects), 1):
        if not isinstance(obj, dict) or list(obj) != header:
            fail(f"row {number}: the keys {list(obj)} are not the header {header}")
        for key, text in zip(header, line):
            if not same(text, obj[key]):
                fail(f"row {number}, {key}: CSV {text!r}, JSON {obj[key]!r}")
            kinds[key].add(kind(obj[key]))
    if sort_key is not None:
        group, _, sort_key = sort_key.rpartition(",")
        groups = []
        for obj in objects:
            if not groups or (group and groups[-1][0] != obj[group]):
                groups.append((obj[group] if group else None, []))
            groups[-1][1].append(obj[sort_key])
        if group and [g for g, _ in groups] != sorted({g for g, _ in groups}):
            fail(f"the groups are not in order of {group}")
        for _, values in groups:
            if not in_order(values, order == "desc"):
                fail(f"the rows are not in {order} order of {sort_key}")
    print("rows", len(objects))
    for key in header:
        print(key, "|".join(sorted(kinds[key])))
    print("identity", " ".join(str(obj[identity]) for obj in objects))


if __name__ == "__main__":
    if len(sys.argv) not in (4, 6):
        fail(__doc__.strip().splitlines()[-1])
    main(*sys.argv[1:])
