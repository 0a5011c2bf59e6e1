#!/usr/bin/env python3
"""Writes a feed recording of many flights within 9 nm of EGLL, a line every 4 s for each:
most fly circles around the airport below 3000 ft, some taxi slowly in small circles on the
airport, some stand still there.

Run: python3 many_aircraft_traffic.py FLIGHTS SECONDS OUTPUT
The output is the same on every run.
"""

import math
import random
import sys

ARP = (51.4700, -0.4543)
BASE_TIME = 1766318400.0
M_PER_DEG_LAT = 111132.95
M_PER_DEG_LON = 111319.49 * math.cos(math.radians(ARP[0]))
NM = 1852.0
# Airline and type pairs that the sample simulator tree has liveries for.
FLEET = [("RYR", "B738"), ("DLH", "B738"), ("KLM", "B738"), ("AAL", "B738"), ("UAL", "B738"),
         ("AFR", "A320"), ("DLH", "A320"), ("EZY", "A320"), ("EZY", "A319"), ("BAW", "A319"),
         ("DLH", "A319"), ("AFR", "B77W"), ("AAL", "B77W"), ("UAL", "B77W"), ("AFR", "A388"),
         ("BAW", "A388"), ("BAW", "B744"), ("DAL", "CRJ9"), ("DLH", "CRJ9")]
CATEGORIES = {"A319": "A3", "A320": "A3", "B738": "A3", "B77W": "A5", "B744": "A5", "A388": "A5",
              "CRJ9": "A3", "DH8D": "A3"}


def position(centre, radius_m, angle):
    return (centre[0] + radius_m * math.cos(angle) / M_PER_DEG_LAT,
            centre[1] + radius_m * math.sin(angle) / M_PER_DEG_LON)


def flight(index, rng):
    kind = "air" if index % 10 < 7 else ("taxi" if index % 10 < 9 else "stand")
    airline, type_ = FLEET[index % len(FLEET)]
    if kind == "air":
        centre, radius = ARP, rng.uniform(2.0, 8.5) * NM
        # At most 3000 ft above the airport: higher ones are not taken while the user aircraft
        # is on the ground there.
        speed, altitude = rng.uniform(180, 260), int(rng.uniform(15, 30)) * 100
    else:
        centre = position(ARP, rng.uniform(0, 1500), rng.uniform(0, 2 * math.pi))
        radius, speed, altitude = 60.0, (10.0 if kind == "taxi" else 0.0), 0
    return {
        "hexid": 0x400000 + index, "callsign": f"{airline}{100 + index}", "type": type_,
        "reg": f"N{10000 + index}", "kind": kind, "centre": centre, "radius": radius,
        "speed": speed, "altitude": altitude, "phase": rng.uniform(0, 2 * math.pi),
        "first": rng.uniform(0, 4.0), "category": CATEGORIES[type_],
    }


def datagram(f, offset):
    omega = (f["speed"] * NM / 3600.0) / f["radius"]  # radians per second
    angle = f["phase"] + omega * offset
    lat, lon = position(f["centre"], f["radius"], angle)
    track = (math.degrees(angle) + 90.0) % 360.0
    ground = f["kind"] != "air"
    fields = ["TRF", str(f["hexid"]), f"{lat:.6f}", f"{lon:.6f}", str(f["altitude"]), "0", "",
              f"{track:.1f}", f"{f['speed']:.1f}", f["callsign"], f["type"], f["reg"], "LHR", "AMS",
              f"{BASE_TIME + offset:.2f}", "X", "", "adsb_icao", "", "", str(round(f["speed"])), "", "",
              "0.0" if ground else "-20.0", "", f"{track:.1f}", "", "", f["category"]]
    return ",".join(fields)


def main():
    flights, seconds, output = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    rng = random.Random(22)
    plan = [flight(i, rng) for i in range(flights)]
    lines = []
    for f in plan:
        offset = f["first"]
        while offset < seconds:
            lines.append((offset, datagram(f, offset)))
            offset += 4.0
    lines.sort(key=lambda line: line[0])
    with open(output, "w") as out:
        out.write(f"# {flights} flights within 9 nm of EGLL, a line every 4 s each\n")
        for offset, text in lines:
            out.write(f"{offset:.2f}\t{text}\n")


if __name__ == "__main__":
    main()
