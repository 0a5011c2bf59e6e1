#!/usr/bin/env python3
"""Makes EGLL.rec: about 30 minutes of traffic around London Heathrow (EGLL) in the
traffic datagram format, one line per datagram: <offset seconds><TAB><datagram>.

Westerly operation: arrivals land on 27L and taxi to their stands, departures push
back, taxi to 27R and take off; some aircraft pass overhead, a light aircraft crosses
the zone and a helicopter lands on the helipad. Each flight is flown by a small
point-mass pilot (turns limited by bank angle or taxi turn rate, speeds and altitudes
changing smoothly along each leg), so that every line follows plausible kinematics.

Run: python3 generate.py [output]   (default: EGLL.rec beside this script)
The output is the same on every run.
"""

import math
import os
import random
import sys

ARP = (51.4700, -0.4543)
ELEVATION = 83  # feet
BASE_TIME = 1766318400.0  # the recording's own start, seconds since 1970
DURATION = 1800.0
M_PER_DEG_LAT = 111132.95
M_PER_DEG_LON = 111319.49 * math.cos(math.radians(ARP[0]))
KT = 1852.0 / 3600.0  # metres per second per knot
G = 9.80665
STEP = 0.25  # seconds of simulation per step

# Stands: id -> (lat, lon, heading degrees, radius metres, kind)
STANDS = {
    "501": (51.4698, -0.4868, 270.0, 40.0, "gate"),
    "502": (51.4704, -0.4868, 270.0, 40.0, "gate"),
    "503": (51.4710, -0.4868, 270.0, 40.0, "gate"),
    "504": (51.4716, -0.4868, 270.0, 40.0, "gate"),
    "505": (51.4722, -0.4868, 270.0, 40.0, "gate"),
    "506": (51.4730, -0.4868, 270.0, 45.0, "gate"),
    "301": (51.4728, -0.4600, 0.0, 40.0, "gate"),
    "302": (51.4728, -0.4589, 0.0, 40.0, "gate"),
    "303": (51.4728, -0.4578, 0.0, 40.0, "gate"),
    "304": (51.4728, -0.4567, 0.0, 40.0, "gate"),
    "221": (51.4690, -0.4530, 0.0, 40.0, "gate"),
    "222": (51.4690, -0.4519, 0.0, 40.0, "gate"),
    "223": (51.4690, -0.4508, 0.0, 40.0, "gate"),
    "224": (51.4690, -0.4497, 0.0, 40.0, "gate"),
    "401": (51.4600, -0.4500, 180.0, 40.0, "gate"),
    "402": (51.4600, -0.4489, 180.0, 40.0, "gate"),
    "403": (51.4600, -0.4478, 180.0, 40.0, "gate"),
    "404": (51.4600, -0.4467, 180.0, 40.0, "gate"),
    "G1": (51.4596, -0.4580, 180.0, 15.0, "ga"),
    "H1": (51.4615, -0.4395, 315.0, 15.0, "heli"),
}

# Taxi lanes and taxiways (latitudes of east-west lines, longitudes of north-south lines)
RWY_27L_LAT = 51.4648
RWY_27R_LAT = 51.4776
T27L_LON = -0.4340
T27R_LON = -0.4332
SP = 51.4663  # south parallel, north of 27L
SS = 51.4633  # south of 27L
NP = 51.4761  # north parallel, south of 27R
T5_LANE = -0.4852
T3_LANE = 51.4718
T2_LANE = 51.4680
T4_LANE = 51.4608
EAST_LINK = -0.4430  # from the T4 lane across 27L and the central lanes to the north parallel
WEST_LINK = -0.4650  # from the T4 lane across 27L to the T2 and T3 lanes


def to_xy(lat, lon):
    return ((lon - ARP[1]) * M_PER_DEG_LON, (lat - ARP[0]) * M_PER_DEG_LAT)


def to_latlon(x, y):
    return (ARP[0] + y / M_PER_DEG_LAT, ARP[1] + x / M_PER_DEG_LON)


def bearing(dx, dy):
    return math.degrees(math.atan2(dx, dy)) % 360.0


def angle_diff(a, b):
    """Signed a - b in (-180, 180]."""
    d = (a - b + 180.0) % 360.0 - 180.0
    return 180.0 if d == -180.0 else d


class Wp:
    """Where the next leg ends: position, altitude (feet), speed there (knots)."""

    def __init__(self, lat, lon, alt, speed, ground=False, reverse=False):
        self.lat, self.lon, self.alt, self.speed = lat, lon, alt, speed
        self.ground, self.reverse = ground, reverse


def gnd(lat, lon, speed, reverse=False):
    return Wp(lat, lon, 0, speed, ground=True, reverse=reverse)


class Flight:
    def __init__(self, hexid, callsign, type_, reg, origin, dest, category, source="adsb_icao",
                 bank=25.0, tas_known=True):
        self.hexid, self.callsign, self.type, self.reg = hexid, callsign, type_, reg
        self.origin, self.dest, self.category, self.source = origin, dest, category, source
        self.bank, self.tas_known = bank, tas_known
        self.states = []  # (t, x, y, alt, gs_kt, track, heading, vs_fpm, roll, ground, moving)
        self.t = 0.0
        self.x = self.y = 0.0
        self.alt = 0.0
        self.v = 0.0
        self.track = 0.0
        self.ground = True
        self.reverse = False  # moving tail first

    # --- building the flight -------------------------------------------------------------
    def start(self, lat, lon, alt, speed, track, ground=False):
        self.x, self.y = to_xy(lat, lon)
        self.alt, self.v, self.track, self.ground = alt, speed * KT, track, ground
        self.record(0.0, 0.0)
        return self

    def start_at_stand(self, stand):
        lat, lon, heading, _, _ = STANDS[stand]
        return self.start(lat, lon, 0, 0, heading, ground=True)

    def record(self, vs_fpm, roll):
        heading = (self.track + 180.0) % 360.0 if self.reverse else self.track
        self.states.append((self.t, self.x, self.y, self.alt, self.v / KT, self.track % 360.0, heading,
                            vs_fpm, roll, self.ground, self.v > 0.05))

    def hold(self, seconds, heading=None):
        """Stands still (at a stand, lined up, on the pad)."""
        if heading is not None:
            self.track, self.reverse = heading, False
        self.v = 0.0
        end = self.t + seconds
        while self.t < end:
            self.t += STEP
            self.record(0.0, 0.0)
        return self

    def turn_rate_limit(self, ground, reverse):
        """Degrees per second."""
        if ground:
            radius = 25.0 if reverse else 45.0
            return min(10.0, math.degrees(max(self.v, 0.5) / radius))
        return math.degrees(G * math.tan(math.radians(self.bank)) / max(self.v, 10.0))

    def fly(self, *waypoints):
        """Follows the waypoints, turning early by the turn radius (fly-by)."""
        wps = list(waypoints)
        for i, wp in enumerate(wps):
            tx, ty = to_xy(wp.lat, wp.lon)
            leg_start_v, leg_start_alt = self.v, self.alt
            leg_length = max(math.hypot(tx - self.x, ty - self.y), 0.1)
            self.ground = wp.ground
            if wp.reverse != self.reverse:  # starts from standing: the nose stays where it is
                self.track = (self.track + 180.0) % 360.0
                self.reverse = wp.reverse
            target_v = wp.speed * KT
            nxt = wps[i + 1] if i + 1 < len(wps) else None
            closest = math.inf
            for _ in range(200000):
                dx, dy = tx - self.x, ty - self.y
                remaining = math.hypot(dx, dy)
                # speed squared and altitude change linearly with the distance flown on the leg
                fraction = min(max(remaining / leg_length, 0.0), 1.0)
                v_sq = target_v ** 2 + (leg_start_v ** 2 - target_v ** 2) * fraction
                self.v = max(math.sqrt(max(v_sq, 0.0)), 0.0 if target_v == 0 else 0.5)
                if self.v < 0.3 and target_v == 0:
                    self.v = 0.3  # creep the last metres to the stop point
                new_alt = wp.alt + (leg_start_alt - wp.alt) * fraction
                # turn toward the waypoint
                wanted = bearing(dx, dy) if remaining > 0.5 else self.track
                limit = self.turn_rate_limit(wp.ground, wp.reverse) * STEP
                change = max(-limit, min(limit, angle_diff(wanted, self.track)))
                turn_rate = math.radians(change / STEP)
                self.track = (self.track + change) % 360.0
                step = self.v * STEP
                self.x += step * math.sin(math.radians(self.track))
                self.y += step * math.cos(math.radians(self.track))
                self.t += STEP
                vs = (new_alt - self.alt) / STEP * 60.0
                self.alt = new_alt
                roll = 0.0 if wp.ground else math.degrees(math.atan(self.v * turn_rate / G))
                self.record(vs, roll)
                # the end of this leg: the turn to the next one starts a turn radius early
                lead = 0.0
                if nxt is not None:
                    nx, ny = to_xy(nxt.lat, nxt.lon)
                    turn = abs(angle_diff(bearing(nx - tx, ny - ty), bearing(dx, dy) if remaining > 1 else self.track))
                    rate = math.radians(self.turn_rate_limit(nxt.ground, nxt.reverse))
                    radius = self.v / max(rate, 1e-6)
                    lead = min(radius * math.tan(math.radians(min(turn, 150.0)) / 2.0), leg_length * 0.45)
                    if wp.reverse != nxt.reverse:
                        lead = 0.0  # a change of direction is made standing
                passed = remaining > closest + 1.0 and closest < 3.0 * max(lead, step, 30.0)
                closest = min(closest, remaining)
                if remaining <= max(lead, step, 0.4) or passed:
                    if nxt is None or wp.reverse != nxt.reverse or target_v == 0:
                        self.x, self.y = tx, ty
                        self.alt = wp.alt
                        self.v = target_v
                    break
            else:
                raise RuntimeError(f"{self.callsign}: waypoint {i} never reached")
        return self

    # --- the datagrams ---------------------------------------------------------------------
    def lines(self, start, rng):
        """Samples the flight every few seconds; start is the recording time of flight time 0."""
        out = []
        index = 0
        t_next = start + rng.uniform(0.0, 4.0)
        while index < len(self.states):
            local = t_next - start
            while index < len(self.states) and self.states[index][0] < local:
                index += 1
            if index >= len(self.states):
                break
            state = self.states[index]
            offset = start + state[0]
            if 0.0 <= offset <= DURATION:
                out.append((offset, self.datagram(state, offset)))
            ground, moving = state[9], state[10]
            period = (4.0 if moving else 15.0) if ground else 5.0
            t_next += period + rng.uniform(-0.4, 0.4)
        return out

    def datagram(self, state, offset):
        _, x, y, alt, gs, track, heading, vs, roll, ground, moving = state
        lat, lon = to_latlon(x, y)
        if not moving:
            track = heading
        alt_field = 0 if ground else int(round(alt / 25.0) * 25)
        vs_field = 0 if ground else int(round(vs / 64.0) * 64)
        tas = -1 if not self.tas_known else round(gs)
        roll_field = 0.0 if ground else round(roll, 1) + 0.0  # never -0.0
        fields = [
            "TRF", str(self.hexid), f"{lat:.6f}", f"{lon:.6f}", str(alt_field), str(vs_field), "",
            f"{track:.1f}", f"{gs:.1f}", self.callsign, self.type, self.reg, self.origin, self.dest,
            f"{BASE_TIME + offset:.2f}", "X", "", self.source, "", "", str(tas), "", "",
            f"{roll_field:.1f}", "", f"{heading:.1f}", "", "", self.category,
        ]
        return ",".join(fields)


# --- routes ---------------------------------------------------------------------------------

def final_27l():
    """From 12 nm on the extended centre line to the touchdown and the roll-out."""
    nm_lon = 1852.0 / M_PER_DEG_LON
    touchdown = T27L_LON - 400.0 / M_PER_DEG_LON
    return [
        Wp(RWY_27L_LAT, T27L_LON + 12 * nm_lon, 3900, 185),
        Wp(RWY_27L_LAT, T27L_LON + 4 * nm_lon, 1350, 160),
        Wp(RWY_27L_LAT, T27L_LON, ELEVATION + 50, 145),
        Wp(RWY_27L_LAT, touchdown, ELEVATION, 138),
    ]


def rollout(exit_lon, north, speed=25):
    """Braking on 27L to a rapid exit, off the runway to the north or south side, and on to
    the link taxiway on that side."""
    side = SP if north else SS
    return [gnd(RWY_27L_LAT, exit_lon, speed), gnd(side, exit_lon - 0.0030, 15)]


def stand_entry(stand, lane_point):
    """From the lane in front of the stand straight into it."""
    lat, lon, _, _, _ = STANDS[stand]
    return [gnd(lane_point[0], lane_point[1], 8), gnd(lat, lon, 0)]


def taxi_in(stand):
    lat, lon, _, _, _ = STANDS[stand]
    if stand.startswith("5"):
        return rollout(-0.4700, True) + [gnd(SP, T5_LANE, 15), gnd(lat - 0.0012, T5_LANE, 12)] + \
            stand_entry(stand, (lat, T5_LANE))
    north = stand.startswith("3") or stand.startswith("22")
    route = rollout(-0.4600, north, 20 if stand == "G1" else 25)
    route.append(gnd(SP if north else SS, WEST_LINK, 12))
    lane = {"3": T3_LANE, "2": T2_LANE, "4": T4_LANE, "G": T4_LANE}[stand[0]]
    route += [gnd(lane, WEST_LINK, 12), gnd(lane, lon - 0.0010, 10)]
    return route + stand_entry(stand, (lane, lon))


ARRIVAL_ROUTES = {
    # holding stack -> the points flown before the 12 nm intercept
    "LAM": [Wp(51.80, 0.35, 13000, 300), Wp(51.646, 0.152, 8000, 250), Wp(51.56, -0.05, 6000, 220)],
    "BIG": [Wp(51.10, 0.20, 11000, 300), Wp(51.331, 0.035, 7000, 250), Wp(51.40, -0.02, 5000, 210)],
    "OCK": [Wp(50.95, -0.85, 12000, 300), Wp(51.305, -0.447, 7000, 250), Wp(51.36, -0.15, 5000, 220),
            Wp(51.40, -0.04, 4000, 200)],
    "BNN": [Wp(52.00, -0.70, 12000, 300), Wp(51.726, -0.550, 8000, 250), Wp(51.60, -0.20, 6000, 230),
            Wp(51.54, -0.03, 5000, 210)],
}


def arrival(flight, stack, stand):
    first = ARRIVAL_ROUTES[stack][0]
    second = ARRIVAL_ROUTES[stack][1]
    track = bearing(*[b - a for a, b in zip(to_xy(first.lat, first.lon), to_xy(second.lat, second.lon))])
    flight.start(first.lat, first.lon, first.alt, first.speed, track)
    flight.fly(*ARRIVAL_ROUTES[stack][1:], *final_27l(), *taxi_in(stand))
    return flight.hold(60.0, STANDS[stand][2])


def touchdown_time(flight):
    for state in flight.states:
        if state[9]:
            return state[0]
    raise ValueError("no touchdown")


def pushback(stand):
    """Tail first onto the lane; returns the waypoints and the lane point the nose then faces from."""
    lat, lon, _, _, _ = STANDS[stand]
    if stand.startswith("5"):  # nose west; tail east, then south: nose ends north
        return [gnd(lat, T5_LANE + 0.0002, 3, True), gnd(lat - 0.0005, T5_LANE, 0, True)]
    if stand.startswith("3"):  # nose north; tail south, then west: nose ends east
        return [gnd(T3_LANE + 0.0002, lon, 3, True), gnd(T3_LANE, lon - 0.0008, 0, True)]
    if stand.startswith("22"):
        return [gnd(T2_LANE + 0.0002, lon, 3, True), gnd(T2_LANE, lon - 0.0008, 0, True)]
    if stand.startswith("4"):  # nose south; tail north, then west: nose ends east
        return [gnd(T4_LANE - 0.0002, lon, 3, True), gnd(T4_LANE, lon - 0.0008, 0, True)]
    raise ValueError(stand)


def taxi_out(stand):
    """From the end of the push back to the holding point of 27R and lined up."""
    if stand.startswith("5"):
        route = [gnd(NP - 0.0010, T5_LANE, 15), gnd(NP, T5_LANE + 0.0010, 15)]
    elif stand.startswith("3"):
        route = [gnd(T3_LANE, EAST_LINK, 15), gnd(NP, EAST_LINK, 15)]
    elif stand.startswith("22"):
        route = [gnd(T2_LANE, EAST_LINK, 12), gnd(NP, EAST_LINK, 15)]
    else:  # across 27L on the east link
        route = [gnd(T4_LANE, EAST_LINK, 12), gnd(NP, EAST_LINK, 15)]
    return route + [gnd(NP, -0.4345, 20), gnd(NP, -0.4325, 12), gnd(NP + 0.0008, -0.4318, 8), gnd(RWY_27R_LAT, -0.4326, 5),
                    gnd(RWY_27R_LAT, T27R_LON, 0)]


SIDS = {
    "CPT": [Wp(51.478, -0.62, 3300, 200), Wp(51.49, -0.80, 4500, 240), Wp(51.50, -1.22, 7000, 270),
            Wp(51.55, -1.55, 11000, 300)],
    "BPK": [Wp(51.478, -0.60, 3300, 200), Wp(51.58, -0.56, 4500, 230), Wp(51.70, -0.25, 6000, 250),
            Wp(51.85, 0.15, 13000, 300)],
    "DET": [Wp(51.476, -0.60, 3300, 200), Wp(51.39, -0.55, 4000, 230), Wp(51.31, -0.20, 6000, 250),
            Wp(51.30, 0.45, 12000, 300)],
    "MID": [Wp(51.476, -0.60, 3300, 200), Wp(51.36, -0.63, 4000, 230), Wp(51.10, -0.62, 8000, 270),
            Wp(50.95, -0.60, 11000, 290)],
}


def departure(flight, stand, sid, wait, rotate_kt=150):
    """Waits at the stand, pushes back, taxis, lines up on 27R and takes off."""
    flight.start_at_stand(stand)
    flight.hold(wait)
    flight.fly(*pushback(stand))
    flight.hold(40.0)
    flight.fly(*taxi_out(stand))
    flight.hold(30.0, 270.0)
    liftoff = T27R_LON - 1800.0 / M_PER_DEG_LON
    flight.fly(gnd(RWY_27R_LAT, liftoff, rotate_kt), Wp(RWY_27R_LAT, liftoff - 0.0420, 1800, 180), *SIDS[sid])
    return flight


def takeoff_time(flight):
    """The start of the take-off roll: the end of the last stop."""
    last_stop = 0.0
    for state in flight.states:
        if not state[9]:
            break
        if not state[10]:
            last_stop = state[0]
    return last_stop


def overflight(flight, points, alt, speed):
    (lat0, lon0), (lat1, lon1) = points[0], points[1]
    track = bearing(*[b - a for a, b in zip(to_xy(lat0, lon0), to_xy(lat1, lon1))])
    flight.start(lat0, lon0, alt[0], speed, track)
    legs = []
    for i, (lat, lon) in enumerate(points[1:], start=1):
        legs.append(Wp(lat, lon, alt[min(i, len(alt) - 1)], speed))
    return flight.fly(*legs)


def helicopter_to_pad(flight):
    lat, lon, heading, _, _ = STANDS["H1"]
    # from the south-east, clear of the 27L approach
    flight.start(51.30, -0.15, 1500, 110, 300.0)
    flight.fly(Wp(51.42, -0.34, 1200, 100), Wp(51.450, -0.418, 700, 50), Wp(lat - 0.0010, lon + 0.0016, 250, 20),
               Wp(lat - 0.0001, lon + 0.0002, 120, 4))
    flight.fly(gnd(lat, lon, 0))
    return flight.hold(120.0, heading)


def ground_vehicle(flight):
    flight.start(SP, -0.4600, 0, 0, 270.0, ground=True)
    flight.fly(gnd(SP, -0.4750, 20), gnd(SP, T5_LANE, 10), gnd(51.4700, T5_LANE, 15), gnd(51.4700, T5_LANE + 0.002, 10))
    return flight.hold(200.0)


# --- the traffic ------------------------------------------------------------------------------

def build():
    rng = random.Random(15)
    scheduled = []  # (flight, recording time of flight time 0)

    arrivals = [
        # hexid, callsign, type, reg, origin, category, stack, stand, touchdown time
        (4196865, "BAW117", "B77W", "G-STBA", "JFK", "A5", "LAM", "503", 75),
        (4196866, "BAW283", "A388", "G-XLEA", "LAX", "A5", "BNN", "506", 290),
        (10511937, "AAL100", "B77W", "N717AN", "JFK", "A5", "BIG", "302", 430),
        (3948801, "DLH908", "A321", "D-AIDA", "FRA", "A3", "LAM", "222", 560),
        (4196867, "BAW433", "A320", "G-EUUA", "AMS", "A3", "OCK", "505", 700),
        (4738561, "KLM1001", "E190", "PH-EZA", "AMS", "A3", "BIG", "402", 830),
        (10895105, "UAL918", "B77W", "N2331U", "IAD", "A5", "BNN", "221", -185),
        (3756033, "AFR1680", "A319", "F-GRHA", "CDG", "A3", "OCK", "401", 1120),
        (4196868, "BAW729", "A321", "G-EUXC", "GVA", "A3", "LAM", "504", 1280),
        (4196869, "GKALB", "B350", "G-KALB", "null", "A1", "BIG", "G1", 1410),
    ]
    for hexid, callsign, type_, reg, origin, category, stack, stand, touchdown in arrivals:
        flight = Flight(hexid, callsign, type_, reg, origin, "LHR", category)
        arrival(flight, stack, stand)
        scheduled.append((flight, touchdown - touchdown_time(flight)))

    departures = [
        # hexid, callsign, type, reg, destination, category, stand, sid, take-off time
        (10573313, "DAL31", "B739", "N801DZ", "ATL", "A3", "301", "CPT", 85),
        (4196870, "BAW2AB", "A319", "G-EUPA", "MAN", "A3", "501", "BPK", 480),
        (3948802, "DLH3WC", "A320", "D-AIZA", "MUC", "A3", "223", "DET", 760),
        (4738562, "KLM1008", "B738", "PH-BXA", "AMS", "A3", "403", "BPK", 788),
        (4196871, "BAW9", "B744", "G-CIVB", "BKK", "A5", "502", "DET", 1090),
        (10511938, "AAL87", "B77W", "N718AN", "ORD", "A5", "303", "CPT", 1250),
        (4196872, "BAW5TN", "A320", "G-EUUB", "EDI", "A3", "505", "BPK", 1420),
    ]
    for hexid, callsign, type_, reg, dest, category, stand, sid, takeoff in departures:
        probe = departure(Flight(hexid, callsign, type_, reg, "LHR", dest, category), stand, sid, 0.0)
        # seen at the stand for at most four minutes before the push back
        wait = takeoff - takeoff_time(probe)
        shown = min(max(wait, 0.0), 240.0)
        flight = departure(Flight(hexid, callsign, type_, reg, "LHR", dest, category), stand, sid, shown)
        scheduled.append((flight, wait - shown))

    overflights = [
        (Flight(5002241, "RYR8AB", "B738", "EI-DPA", "STN", "DUB", "A3"),
         [(51.80, 0.35), (51.55, -0.40), (51.30, -1.15)], [25000], 440, 60),
        (Flight(4196873, "EZY12AB", "A320", "G-EZWA", "LGW", "EDI", "A3"),
         [(51.20, -0.20), (51.45, -0.30), (51.90, -0.60)], [9000, 15000, 21000], 300, 200),
        (Flight(4196874, "BAW15", "B744", "G-CIVC", "SIN", "JFK", "A5"),
         [(51.20, 0.40), (51.50, -0.55), (51.75, -1.40)], [35000], 480, 500),
        (Flight(3948803, "DLH4EC", "CRJ9", "D-ACNA", "LCY", "FRA", "A3"),
         [(51.50, 0.05), (51.40, 0.40), (51.20, 0.90)], [5000, 9000, 14000], 260, 720),
        (Flight(3756034, "AFR52KP", "AT76", "F-HOPA", "SOU", "LCY", "A2"),
         [(51.05, -0.90), (51.35, -0.45), (51.50, 0.05)], [14000, 9000, 6000], 250, 900),
        (Flight(4196875, "BAW8WX", "DH8D", "G-ECOA", "SOU", "LCY", "A2"),
         [(51.10, -1.00), (51.38, -0.50), (51.50, 0.02)], [12000, 8000, 5000], 270, 1250),
    ]
    for flight, points, alt, speed, start in overflights:
        overflight(flight, points, alt, speed)
        scheduled.append((flight, start))

    light = Flight(4196876, "GBSCZ", "C172", "G-BSCZ", "null", "null", "A1", source="mode_s", bank=20.0,
                   tas_known=False)
    overflight(light, [(51.33, -0.56), (51.44, -0.54), (51.52, -0.53), (51.62, -0.50)], [2400, 2400, 2400, 2500], 95)
    scheduled.append((light, 420))

    heli = Flight(4196877, "GNWEM", "EC35", "G-NWEM", "null", "LHR", "A7", bank=20.0)
    helicopter_to_pad(heli)
    scheduled.append((heli, 1000))

    vehicle = Flight(4196878, "FOLLOW1", "GRND", "null", "null", "null", "C2")
    ground_vehicle(vehicle)
    scheduled.append((vehicle, 250))

    lines = []
    for flight, start in scheduled:
        lines.extend(flight.lines(start, rng))
    lines.sort(key=lambda item: item[0])
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "EGLL.rec")
    lines = build()
    with open(output, "w", newline="") as out:
        out.write("# Sample traffic around EGLL (London Heathrow), made by generate.py; "
                  "<offset seconds><TAB><datagram>\r\n")
        for offset, datagram in lines:
            out.write(f"{offset:.1f}\t{datagram}\r\n")
    print(f"{output}: {len(lines)} lines over {lines[-1][0]:.0f} s")


if __name__ == "__main__":
    main()
