// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
//
// Checks a CycloneDX SBOM of the release against the files it describes:
//   - the document validates against CycloneDX 1.6 with the strict JSON validator of the CycloneDX
//     library (npm @cyclonedx/cyclonedx-library, in the tool cache: scripts/install-cross.sh);
//   - every licence id and every id of an SPDX expression is on the SPDX list that library holds;
//   - the hashes and the files agree both ways: each component with a SHA-256 names a given FILE by
//     its file name (a Maven component: artifact-version[-classifier].jar) and hash, and each FILE
//     given is such a component (a file given twice, say a library in its bundle and in its natives
//     jar, counts once).
// Prints what it checked; fails, saying why, on the first kind of fault found.
//
// usage: node check.cjs SBOM FILE...
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");

const tools = process.env.JNI_PELORN_TOOLS_DIR || path.join(require("node:os").homedir(), ".cache", "jni_pelorn-tools");
const library = path.join(tools, "node_modules", "@cyclonedx", "cyclonedx-library");
const CDX = require(library);

function fail(message) {
  process.stderr.write(`FAIL: sbom ${message}\n`);
  process.exit(1);
}

// Every component, nested ones included, with the metadata's component first.
function* components(bom) {
  const walk = function* (list) {
    for (const c of list || []) {
      yield c;
      yield* walk(c.components);
    }
  };
  yield bom.metadata.component;
  yield* walk(bom.components);
}

// The file name a component with hashes stands for.
function fileName(c) {
  const maven = /^pkg:maven\/[^/]+\/([^@]+)@([^?]+)\?(?:classifier=([^&]+)&)?type=jar$/.exec(c.purl || "");
  if (!maven) return c.name;
  return `${maven[1]}-${decodeURIComponent(maven[2])}${maven[3] ? `-${maven[3]}` : ""}.jar`;
}

async function main() {
  const [sbomFile, ...files] = process.argv.slice(2);
  if (!sbomFile || files.length === 0) fail("usage: node check.cjs SBOM FILE...");
  const text = fs.readFileSync(sbomFile, "utf8");
  const validator = new CDX.Validation.JsonStrictValidator(CDX.Spec.Version.v1dot6);
  const errors = await validator.validate(text);
  if (errors !== null) fail(`${sbomFile} is not valid CycloneDX 1.6:\n${JSON.stringify(errors, null, 2)}`);
  const bom = JSON.parse(text);

  let licences = 0;
  for (const c of components(bom)) {
    for (const l of c.licenses || []) {
      const ids = l.expression ? l.expression.split(/[\s()]+/).filter((t) => t && !/^(AND|OR|WITH)$/.test(t))
        : l.license.id ? [l.license.id] : [];
      for (const id of ids) {
        if (!CDX.SPDX.isSupportedSpdxId(id)) fail(`${c["bom-ref"]}: ${id} is no SPDX licence or exception id`);
      }
      licences++;
    }
  }

  const key = (name, hash) => `${name} ${hash}`;
  const described = new Map();
  for (const c of components(bom)) {
    for (const h of c.hashes || []) {
      if (h.alg === "SHA-256") described.set(key(fileName(c), h.content), c["bom-ref"]);
    }
  }
  const shipped = new Map();
  for (const f of files) {
    shipped.set(key(path.basename(f), crypto.createHash("sha256").update(fs.readFileSync(f)).digest("hex")), f);
  }
  const missing = [...shipped].filter(([k]) => !described.has(k)).map(([, f]) => f);
  const stray = [...described].filter(([k]) => !shipped.has(k)).map(([k, ref]) => `${ref} (${k})`);
  if (missing.length) fail(`${sbomFile} names no component with the SHA-256 of ${missing.join(", ")}`);
  if (stray.length) fail(`${sbomFile}: no file given has the name and SHA-256 of ${stray.join(", ")}`);
  console.log(`=== ${path.basename(sbomFile)}: valid CycloneDX ${bom.specVersion} (strict), ` +
    `${licences} licences with SPDX ids known, ${described.size} SHA-256 hashes matching the files`);
}

main().catch((e) => fail(e.stack || String(e)));
