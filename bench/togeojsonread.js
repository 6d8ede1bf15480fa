// SPDX-License-Identifier: GPL-3.0-or-later

// Reads a doc.kml as a web map does, through @tmcw/togeojson on an @xmldom/xmldom document, and
// prints what it found: the features by geometry type.
// Usage: NODE_PATH=tests/npm/node_modules node togeojsonread.js DOC_KML
'use strict';
const fs = require('fs');
const { DOMParser } = require('@xmldom/xmldom');
const { kml } = require('@tmcw/togeojson');

const text = fs.readFileSync(process.argv[2], 'utf8');
const features = kml(new DOMParser().parseFromString(text, 'text/xml')).features;
const types = new Map();
for (const feature of features) {
    const type = feature.geometry ? feature.geometry.type : 'none';
    types.set(type, (types.get(type) || 0) + 1);
}
console.log(`togeojson: ${features.length} features (${[...types].map(([t, n]) => `${t} ${n}`).join(', ')})`);
