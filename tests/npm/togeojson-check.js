// SPDX-License-Identifier: GPL-3.0-or-later

// Reads doc.kml files as web maps do, through @tmcw/togeojson, and checks what they show.
// Usage: node togeojson-check.js EXAMPLE_KML RESERVED_NAMES_KML
//   EXAMPLE_KML: the example drive, nine bands of viridis; every band one icon colour of its
//     own, dark to light; the track's line without an icon.
//   RESERVED_NAMES_KML: tests/data/px/reserved-names.txt converted; the first reading keeps its
//     name, UTC time, dot and hidden label, and its columns "timestamp", "Name", "icon" their
//     values; "dose", a column of numbers, is a number.
'use strict';
const fs = require('fs');
const { DOMParser } = require('@xmldom/xmldom');
const { kml } = require('@tmcw/togeojson');

const read = (file) =>
    kml(new DOMParser().parseFromString(fs.readFileSync(file, 'utf8'), 'text/xml')).features;
const problems = [];
const expect = (ok, what) => {
    if (!ok) {
        problems.push(what);
    }
};
const luminance = (hex) => {
    const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

const drive = read(process.argv[2]);
const colours = new Map(); // band: set of icon colours
for (const feature of drive) {
    const band = /^#band-(\d+)$/.exec(feature.properties.styleUrl || '');
    if (band) {
        const set = colours.get(Number(band[1])) || new Set();
        set.add(feature.properties['icon-color']);
        colours.set(Number(band[1]), set);
    }
    if (feature.geometry && /LineString/.test(feature.geometry.type)) {
        expect(!('icon' in feature.properties), 'the line has an icon');
    }
}
const bands = [...colours.keys()].sort((a, b) => a - b);
const perBand = bands.map((band) => [...colours.get(band)].join(' '));
console.log('togeojson icon-color by band:', perBand.join(', '));
expect(bands.length === 9, `${bands.length} bands in use, not 9`);
expect(perBand.every((colour) => /^#[0-9a-f]{6}$/.test(colour)), 'a band of no or several colours');
expect(new Set(perBand).size === bands.length, 'two bands of one colour');
expect(perBand[0] === '#440154' && perBand[perBand.length - 1] === '#fde725', 'viridis ends');
expect(perBand.every((c, i) => i === 0 || luminance(c) > luminance(perBand[i - 1])), 'dark to light');

// The first reading: the summary's placemarks before it have inline styles, no style URL.
const first = read(process.argv[3]).find(
    (feature) => feature.geometry.type === 'Point' && feature.properties.styleUrl);
console.log('togeojson first reading of reserved-names:', JSON.stringify(first.properties));
const wanted = {
    name: 'dose = 1.5 (2026-06-03 08:00:00 UTC)',
    timestamp: '2026-06-03T08:00:00Z',
    icon: 'files/dot-ogr-sym-3.png',
    dose: 1.5,
    timestamp_px: '2026-06-03 10:00:00',
    Name_px: 'north gate',
    icon_px: 'warning.png',
    'label-opacity': 0,
};
for (const [key, value] of Object.entries(wanted)) {
    expect(first.properties[key] === value, `${key} is ${first.properties[key]}, not ${value}`);
}

for (const problem of problems) {
    console.log('FAIL:', problem);
}
process.exit(problems.length ? 1 : 0);
