# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The API jar's OSGi headers: the jar is a bundle whose symbolic name is the module name and whose
# version is the project's. It exports the API package and the layer's (client), with that version;
# the loader's packages stay private, and each natives jar is a fragment of this bundle
# (release/natives-jar.sh), so its resources are read through this bundle's class loader as from any
# class path. It imports nothing: its classes use java.* alone (the test java_api_bundle compares that
# with what they refer to), and it requires the Java its classes are of as the osgi.ee capability
# JavaSE.
#
# jni_pelorn_api_bundle_headers(VAR MODULE VERSION JAVA): in VAR, the manifest lines (each ending in a
# newline) of the bundle MODULE of VERSION whose classes need Java release JAVA (8, 9, ...).

function(jni_pelorn_api_bundle_headers var module version java)
  if(java LESS_EQUAL 8)
    set(java 1.${java})  # the osgi.ee versions of Java 8 and before: 1.8, 1.7, ...
  endif()
  set(${var} "Bundle-ManifestVersion: 2
Bundle-SymbolicName: ${module}
Bundle-Version: ${version}
Bundle-Name: jni_pelorn-api
Bundle-License: Apache-2.0
Export-Package: ${module};version=\"${version}\",${module}.client;version=\"${version}\"
Require-Capability: osgi.ee;filter:=\"(&(osgi.ee=JavaSE)(version>=${java}))\"
" PARENT_SCOPE)
endfunction()
