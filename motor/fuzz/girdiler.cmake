# Adds the fuzz targets of `klasor` to the test program `hedef`, each entry
# point under its own name (<target>_girdisi), so that the test program can
# replay the inputs that once failed them.
function(orvanta_fuzz_girdileri hedef klasor)
  file(GLOB kaynaklar CONFIGURE_DEPENDS ${klasor}/*_fuzz.cpp)
  foreach(kaynak ${kaynaklar})
    get_filename_component(ad ${kaynak} NAME_WE)
    set_source_files_properties(${kaynak} PROPERTIES COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=${ad}_girdisi)
  endforeach()
  target_sources(${hedef} PRIVATE ${kaynaklar})
  target_include_directories(${hedef} PRIVATE ${CMAKE_SOURCE_DIR}/motor/fuzz)
endfunction()
