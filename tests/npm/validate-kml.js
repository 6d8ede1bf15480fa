// SPDX-License-Identifier: GPL-3.0-or-later

// Reads each KML file given against the OGC KML 2.2 schema, through the Jsonix mappings that
// ogc-schemas generated from the schema's XSD: an element that KML 2.2 does not know, where
// the schema allows none, fails. Prints one line a file; exits 1 when any file fails.
'use strict';
const fs = require('fs');
const { Jsonix } = require('jsonix');
const { XLink_1_0, Atom_1_0 } = require('w3c-schemas');
const { xAL_2_0, KML_2_2_0 } = require('ogc-schemas');

const context = new Jsonix.Context([XLink_1_0, Atom_1_0, xAL_2_0, KML_2_2_0]);
let failed = false;
for (const file of process.argv.slice(2)) {
    try {
        const document = context.createUnmarshaller().unmarshalString(fs.readFileSync(file, 'utf8'));
        const root = document.name;
        if (root.namespaceURI !== 'http://www.opengis.net/kml/2.2' || root.localPart !== 'kml') {
            throw new Error(`root element {${root.namespaceURI}}${root.localPart}`);
        }
        console.log(`${file}: KML 2.2`);
    } catch (error) {
        console.log(`${file}: not KML 2.2: ${error.message || error}`);
        failed = true;
    }
}
process.exit(failed ? 1 : 0);
