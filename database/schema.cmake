# Embeds database/schema/*.sql into zorv_db as database/schema_gen.cpp in the build folder, so the
# program needs no files at run time. Included by the top-level CMakeLists.txt after zorv_db.
file(GLOB ZORV_SCHEMA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/database/schema/*.sql)
set(ZORV_SCHEMA_GEN ${CMAKE_BINARY_DIR}/database/schema_gen.cpp)
add_custom_command(
  OUTPUT ${ZORV_SCHEMA_GEN}
  COMMAND ${CMAKE_COMMAND} -DSCHEMA_DIR=${CMAKE_SOURCE_DIR}/database/schema -DOUT=${ZORV_SCHEMA_GEN}
          -P ${CMAKE_SOURCE_DIR}/database/embed_schema.cmake
  DEPENDS ${ZORV_SCHEMA_FILES} ${CMAKE_SOURCE_DIR}/database/embed_schema.cmake
  COMMENT "Embedding the database schema"
  VERBATIM)
target_sources(zorv_db PRIVATE ${ZORV_SCHEMA_GEN})
