"""A calendar file of trainrec read back as a calendar program reads it.

Checks what every calendar program needs (lines of at most 75 octets ended by
CR LF, each whole UTF-8, one UID an event, all-day events of one day) and prints
what it read, for the test to compare: the calendar's name, then each event as
"UID START END SUMMARY", in the file's order. Exit status 1 and the reason when
a check fails.

usage: calendar_check.py FILE.ics
"""
import datetime
import sys

import icalendar


def fail(why):
    print(why)
    sys.exit(1)


def main(path):
    raw = open(path, "rb").read()
    if not raw.endswith(b"\r\n"):
        fail("the last line has no CR LF")
    for number, line in enumerate(raw[:-2].split(b"\r\n"), 1):
        if b"\n" in line or b"\r" in line:
            fail(f"line {number} holds a bare line end")
        if len(line) > 75:
            fail(f"line {number} is {len(line)} octets long")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            fail(f"line {number} splits a UTF-8 character")

    calendar = icalendar.Calendar.from_ical(raw.decode("utf-8"))
    for field in ("VERSION", "PRODID"):
        if field not in calendar:
            fail(f"the calendar has no {field}")
    print("X-WR-CALNAME", str(calendar["X-WR-CALNAME"]))
    seen = set()
    for event in calendar.walk("VEVENT"):
        uid = str(event["UID"])
        if uid in seen:
            fail(f"UID {uid} twice")
        seen.add(uid)
        if "DTSTAMP" not in event:
            fail(f"{uid} has no DTSTAMP")
        start, end = event.decoded("DTSTART"), event.decoded("DTEND")
        if isinstance(start, datetime.datetime) or isinstance(end, datetime.datetime):
            fail(f"{uid} is not an all-day event")
        if end - start != datetime.timedelta(days=1):
            fail(f"{uid} lasts {end - start}")
        print(uid, start.isoformat(), end.isoformat(), str(event["SUMMARY"]))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        fail(__doc__.strip().splitlines()[-1])
    main(sys.argv[1])
