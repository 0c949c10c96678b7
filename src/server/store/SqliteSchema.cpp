// filled with the schema
